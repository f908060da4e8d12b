// Speed of the model file's hot paths on one large group: loading the group's geometry into the scene
// (reading the file, then points, normals, polygons and the edge list) and completing a file without
// normals (backup, vertex normals, rewrite). Prints MB/s of the model file for each, and the time per
// million points. Run by hand: model_files_bench [grid side, default 400].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ModelFile.h"
#include "animator/files/ModelLoading.h"
#include "animator/files/ModelWriter.h"
#include "animator/files/NormalsCompletion.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/FS_FileSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

FS_Path PathOf(const std::filesystem::path& p) {
    FS_Path path;
    FS_SetFromNativePath(path, p.c_str());
    return path;
}

// A side x side grid of points in quadrilaterals, bent so that no two normals are alike.
void WriteGrid(const std::filesystem::path& file, int side, bool normals) {
    FactWriteItem item{};
    item.info.kind = kFactKindGroup;
    item.parent = -1;
    item.write = [side, normals](Strm_Stream& stream, uint32_t, uint32_t, uint32_t) {
        FactGroupGeometry g;
        g.points = DL_NewVectorArray(0, kDLFloatTriples);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) DL_VectorAppend(&g.points, x, y, 0.01 * (x * x - y * y));
        g.polygons = DL_NewPolygonArray();
        for (int y = 0; y + 1 < side; ++y)
            for (int x = 0; x + 1 < side; ++x) {
                const int32_t q[] = {y * side + x, y * side + x + 1, (y + 1) * side + x + 1, (y + 1) * side + x};
                DL_PolygonAppend(g.polygons, q, 4, {200, 200, 200, 255});
            }
        if (normals) g.normals = DL_SmoothVertexNormals(g.points, g.polygons);
        GroupInfoRecord info;
        Prj_InitGroupInfo(info);
        Fact_WriteGroup(stream, info, g);
    };
    Fact_WriteObjects(PathOf(file), {item}, FactWriteMode::WithSubtrees, 0);
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

} // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : 400;
    const double points = double(side) * side;
    const auto folder = std::filesystem::temp_directory_path() / ("model_files_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "backups");
    FS_RegisterFolder(kBackupFolderNumber, PathOf(folder / "backups"));
    Scene_RegisterStandardKinds();
    Elem_RegisterRecordKinds();
    Model_RegisterKind();

    WriteGrid(folder / "full.fac", side, true);
    const double fullMB = double(std::filesystem::file_size(folder / "full.fac")) / 1e6;
    constexpr int kRounds = 5;
    double best = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        NodeHeader* model = Elem_Create(kKindModel);
        Scene_AddElement(model);
        FS_Path path = PathOf(folder / "full.fac");
        Model_SetFilePath(model, &path);
        const auto start = Clock::now();
        Model_ReadFile(model);
        Geom_LoadUnloaded(model, kMeshAllArrays, false);
        best = std::min(best, Seconds(start));
        Scene_FreeAll();
        Mesh_DeleteAll();
    }
    std::printf("group loading      %8.2f MB  %8.1f MB/s  %8.1f ms per million points\n", fullMB, fullMB / best,
                best * 1e3 * 1e6 / points);

    WriteGrid(folder / "bare.fac", side, false);
    const double bareMB = double(std::filesystem::file_size(folder / "bare.fac")) / 1e6;
    best = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        std::filesystem::copy_file(folder / "bare.fac", folder / "work.fac", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(folder / "backups");
        std::filesystem::create_directories(folder / "backups");
        const auto start = Clock::now();
        Fact_AddNormals(PathOf(folder / "work.fac"));
        best = std::min(best, Seconds(start));
    }
    std::printf("normals completion %8.2f MB  %8.1f MB/s  %8.1f ms per million points\n", bareMB, bareMB / best,
                best * 1e3 * 1e6 / points);
    std::filesystem::remove_all(folder);
    return 0;
}
