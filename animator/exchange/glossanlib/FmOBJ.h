// The OBJ text modules: vertices, normals, texture vertices, groups and faces in; the same out.
// Materials are neither read nor written.
#pragma once
#include "animator/exchange/glossanlib/FmFormatNames.h"
#include "animator/exchange/glossanlib/GloModules.h"

const char* Fm_OBJExtension();
const char* Fm_OBJFormatName();

class Fm_OBJImporter final : public Glo_Importer {
public:
    uint32_t GetFileType() const override { return kFmOBJFileType; }
    const char* GetExtension() const override { return Fm_OBJExtension(); }
    const char* GetDescription() const override { return Fm_OBJFormatName(); }
    // True when the first token after any blank lines is a word or '#'.
    bool CanRead(Strm_Stream& stream) override;
    void Import(Glo_ImportTarget& target, Strm_Stream& stream) override;
    Glo_Importer* Clone() const override { return new Fm_OBJImporter; }
};

class Fm_OBJExporter final : public Glo_Exporter {
public:
    uint32_t GetFileType() const override { return kFmOBJFileType; }
    const char* GetExtension() const override { return Fm_OBJExtension(); }
    const char* GetDescription() const override { return Fm_OBJFormatName(); }
    Glo_Exporter* Clone() const override { return new Fm_OBJExporter; }
    void Export(Glo_ExportSource& source, Strm_Stream& stream) override;
};
