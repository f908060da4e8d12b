// The VIRU model file modules: the exporter writes geometry, one material and its texture maps per
// group; the importer reads geometry, group names and the fixed-layout attribute block. Neither is
// registered: the conversion driver makes them directly.
#pragma once
#include "animator/exchange/glossanlib/FmFormatNames.h"
#include "animator/exchange/glossanlib/GloModules.h"

class Fm_FactImporter final : public Glo_Importer {
public:
    uint32_t GetFileType() const override { return kFmFactFileType; }
    const char* GetExtension() const override { return Fm_FactExtension(); }
    const char* GetDescription() const override { return Fm_FactFormatName(); }
    // FORM ... '3DFL' in the first twelve bytes.
    bool CanRead(Strm_Stream& stream) override;
    // Damaged input: Glo_FormatErrorX with the format's texts; sizes past the data: FS_EndOfDataX.
    void Import(Glo_ImportTarget& target, Strm_Stream& stream) override;
    Glo_Importer* Clone() const override { return new Fm_FactImporter; }
};

class Fm_FactExporter final : public Glo_Exporter {
public:
    uint32_t GetFileType() const override { return kFmFactFileType; }
    const char* GetExtension() const override { return Fm_FactExtension(); }
    const char* GetDescription() const override { return Fm_FactFormatName(); }
    Glo_Exporter* Clone() const override { return new Fm_FactExporter; }
    void Export(Glo_ExportSource& source, Strm_Stream& stream) override;
    int32_t GetMaxPolygonVertices() const override { return 4; }
};
