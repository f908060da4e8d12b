// Runs any importer into any exporter from the shell, with the preparation options, and dumps VIRU
// files, so conversions can be checked against outside tools.
//
//   exchange_convert [--angle degrees] [--recalc] [--merge] [--skip] [--raw] input output
//   exchange_convert --dump model.fac
//
// The formats follow the file extensions (".obj", ".fac"). A VIRU output is prepared unless --raw is
// given; every other output is written as read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "animator/exchange/glossanlib/FmFact.h"
#include "animator/exchange/glossanlib/FmOBJ.h"
#include "animator/exchange/glossanlib/GloExceptions.h"
#include "animator/exchange/glossanlib/GloStreams.h"
#include "animator/exchange/translator/ModelPreparation.h"
#include "animator/exchange/translator/OVTranslator.h"
#include "framework/tarvik/Env_Exception.h"
#include "framework/tarvik/FS_SafeSaveFile.h"
#include "framework/tarvik/Strm_FileStream.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

FS_Path PathOf(const std::string& text) {
    FS_Path path;
    FS_SetFromNativePath(path, text.c_str());
    return path;
}

void Read(const std::string& name, OV_Translator& translator) {
    Strm_FileStream input(PathOf(name), kStrm_Read);
    Glo_BufferedReader buffered(input);
    if (EndsWith(name, ".fac")) {
        Fm_FactImporter().Import(translator, buffered);
        return;
    }
    Glo_Importer* importer = Glo_FindImporter(EndsWith(name, ".obj") ? kFmOBJFileType : 0, buffered);
    if (!importer) throw Glo_FormatErrorX("No importer reads this file");
    importer->Import(translator, buffered);
}

void Write(const std::string& name, OV_Translator& translator) {
    FS_SafeSaveFile save(PathOf(name), kStrm_Write);
    if (EndsWith(name, ".fac")) Fm_FactExporter().Export(translator, *save.GetStream());
    else Fm_OBJExporter().Export(translator, *save.GetStream());
    save.Commit();
}

// Per group its counts and whether it has normals and texture coordinates; then the box of all
// vertices used by a polygon and the number of triangles the polygons make.
void Dump(OV_Translator& t) {
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    long long triangles = 0;
    std::printf("groups %d\n", t.GroupCount());
    Glo_IndexList corners;
    for (int32_t g = 0; g < t.GroupCount(); ++g) {
        MeshGroup& group = t.GroupAt(g);
        long long groupTriangles = 0;
        for (int32_t p = 0; p < group.PolygonCount(); ++p) {
            group.GetPolygon(p, corners);
            if (corners.size() >= 3) groupTriangles += static_cast<long long>(corners.size()) - 2;
            for (int32_t v : corners) {
                MeshVector c = group.GetCoordinate(v);
                const double xyz[3] = {c.x, c.y, c.z};
                for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], xyz[k]), high[k] = std::max(high[k], xyz[k]);
            }
        }
        triangles += groupTriangles;
        std::printf("group %d \"%s\" vertices %d polygons %d triangles %lld normals %s uvs %s\n", g, group.GetName(),
                    group.VertexCount(), group.PolygonCount(), groupTriangles, group.HasNormals() ? "yes" : "no",
                    group.HasTextureVertices() ? "yes" : "no");
    }
    if (triangles > 0) std::printf("bbox %.6g %.6g %.6g %.6g %.6g %.6g\n", low[0], low[1], low[2], high[0], high[1], high[2]);
    std::printf("triangles %lld\n", triangles);
}

int Usage() {
    std::fprintf(stderr, "usage: exchange_convert [--angle degrees] [--recalc] [--merge] [--skip] [--raw] input output\n"
                         "       exchange_convert --dump model\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    ImportOptions options;
    bool raw = false, dump = false;
    std::string files[2];
    int fileCount = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--angle" && i + 1 < argc) options.smoothShadingAngle = std::strtof(argv[++i], nullptr);
        else if (a == "--recalc") options.recalculateNormals = true;
        else if (a == "--merge") options.mergeGroups = true;
        else if (a == "--skip") options.skipValidation = true;
        else if (a == "--raw") raw = true;
        else if (a == "--dump") dump = true;
        else if (!a.empty() && a[0] != '-' && fileCount < 2) files[fileCount++] = a;
        else return Usage();
    }
    if (fileCount != (dump ? 1 : 2)) return Usage();

    Glo_Initialize();
    Glo_RegisterImporter(Fm_OBJImporter());
    Glo_RegisterExporter(Fm_OBJExporter());
    int status = 0;
    try {
        OV_Translator translator;
        Read(files[0], translator);
        if (dump) {
            Dump(translator);
        } else {
            if (EndsWith(files[1], ".fac") && !raw) {
                PreparationReport r = Exchange_PrepareModel(translator, files[0].c_str(), options);
                if (r.keptQuadrilaterals || r.fannedPolygons)
                    std::fprintf(stderr, "kept %d quadrilaterals, fanned %d polygons\n", r.keptQuadrilaterals, r.fannedPolygons);
            }
            Write(files[1], translator);
        }
    } catch (const Glo_ExceptionX& e) {
        std::fprintf(stderr, "error: %s\n", e.GetText());
        status = 1;
    } catch (const Env_ExceptionX& e) {
        std::fprintf(stderr, "error: %s\n", e.name());
        status = 1;
    }
    Glo_Terminate();
    return status;
}
