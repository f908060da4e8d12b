// The format-module bases, the registry of module prototypes, the counted start and end of the
// library, and the lookup of an importer for a file.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/exchange/glossanlib/GloInterfaces.h"
#include "framework/tarvik/Strm_Stream.h"

class Glo_Importer {
public:
    virtual ~Glo_Importer() = default;
    virtual uint32_t GetFileType() const = 0;
    virtual const char* GetExtension() const = 0;
    virtual const char* GetDescription() const = 0;
    // True when the stream holds this format; the position is unchanged afterwards and any failure
    // while looking answers false.
    virtual bool CanRead(Strm_Stream& stream) = 0;
    virtual void Import(Glo_ImportTarget& target, Strm_Stream& stream) = 0;
    virtual Glo_Importer* Clone() const = 0;
};

class Glo_Exporter {
public:
    virtual ~Glo_Exporter() = default;
    virtual uint32_t GetFileType() const = 0;
    virtual const char* GetExtension() const = 0;
    virtual const char* GetDescription() const = 0;
    virtual Glo_Exporter* Clone() const = 0;
    virtual void Export(Glo_ExportSource& source, Strm_Stream& stream) = 0;
    // Largest polygon the format can write; 0 for no limit.
    virtual int32_t GetMaxPolygonVertices() const { return 0; }
};

// A signed use count: a start acts on the first use, an end on the last. Unbalanced releases leave the
// count negative, and the next acquire then reports no first use.
class Glo_UseCounter {
public:
    bool Acquire() { return count++ == 0; }   // true on the first use
    bool Release() { return count-- == 1; }   // true on the last use
    int32_t Count() const { return count; }

private:
    int32_t count = 0;
};

void Glo_Initialize();
void Glo_Terminate();
void Glo_InitializeRegistry();
void Glo_TerminateRegistry();
bool Glo_HasRegistry();

// Appends a clone of the prototype; the caller keeps the object it passed. Nothing without a registry.
void Glo_RegisterImporter(const Glo_Importer& prototype);
void Glo_RegisterExporter(const Glo_Exporter& prototype);
// The registry's modules in registration order; they stay owned by the registry.
void Glo_GetImporters(std::vector<Glo_Importer*>& list);
void Glo_GetExporters(std::vector<Glo_Exporter*>& list);
// First the importers of the given type that accept the stream, then any importer that accepts it;
// null when none does.
Glo_Importer* Glo_FindImporter(uint32_t fileType, Strm_Stream& stream);
