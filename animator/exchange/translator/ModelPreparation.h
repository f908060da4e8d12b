// Preparing imported models (normals, welding, tessellation, merging) and the conversions between
// model files and VIRU files.
#pragma once
#include <cstdint>

#include "framework/tarvik/FS_Path.h"

class OV_Translator;
class Glo_Exporter;

struct ImportOptions {
    uint8_t reserved = 0;               // always 0
    float smoothShadingAngle = 40.0f;   // degrees
    bool recalculateNormals = false;
    bool mergeGroups = false;
    bool skipValidation = false;
};

struct PreparationReport {
    int32_t keptQuadrilaterals = 0;   // four-corner polygons no cut covered, kept whole
    int32_t fannedPolygons = 0;       // larger ones cut into a fan
};

// Gives facet and vertex normals to groups without vertex normals (all groups when asked), welds and
// tessellates unless validation is skipped, then merges all groups into the first when asked.
PreparationReport Exchange_PrepareModel(OV_Translator& translator, const char* name, const ImportOptions& options);

// Reads the source through the importer found for it, prepares it and writes the VIRU file through a
// safe save. False, with nothing written, when no registered importer accepts the source. Errors of
// the importer, the streams and the exporter pass to the caller, leaving any earlier file as it was.
bool Exchange_TranslateToFact(const FS_Path& source, const FS_Path& fact, const ImportOptions& options,
                              PreparationReport* report = nullptr);
// Reads a VIRU file and writes it through the given exporter, without preparation.
void Exchange_TranslateFromFact(const FS_Path& fact, const FS_Path& output, Glo_Exporter& exporter);
