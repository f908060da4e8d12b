#include "animator/exchange/translator/ModelPreparation.h"

#include "animator/exchange/glossanlib/FmFact.h"
#include "animator/exchange/glossanlib/GloStreams.h"
#include "animator/exchange/translator/MeshWelder.h"
#include "animator/exchange/translator/OVTranslator.h"
#include "animator/exchange/translator/Tesselator.h"
#include "animator/exchange/translator/TranslatePolygon.h"
#include "framework/tarvik/FS_SafeSaveFile.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "animator/exchange/glossanlib/GloStreams.h"
#include "util/UserFeedback.h"

namespace {

// Facet normal of every polygon from its outline; every corner's vertex takes it, so a shared vertex
// ends with the normal of the last polygon that uses it.
void GenerateNormals(MeshGroup& g) {
    std::vector<PolygonVertex> records;
    std::vector<PolygonVertex*> outline;
    Glo_IndexList corners;
    for (int32_t j = 0; j < g.PolygonCount(); ++j) {
        if (j % 10 == 0) {
            Glo_SetProgress(int64_t(j));
            User_SpinCursor();
        }
        g.GetPolygon(j, corners);
        records.resize(corners.size());
        outline.clear();
        for (size_t k = 0; k < corners.size(); ++k) {
            records[k] = {g.GetCoordinate(corners[k]), corners[k]};
            outline.push_back(&records[k]);
        }
        TTranslatePolygon polygon(outline);
        g.SetFacetNormal(j, polygon.normal.x, polygon.normal.y, polygon.normal.z);
        g.ApplyFacetNormal(j);
    }
}

} // namespace

PreparationReport Exchange_PrepareModel(OV_Translator& t, const char* name, const ImportOptions& options) {
    (void)name;   // the progress title
    PreparationReport report;
    User_SpinCursor();
    for (int32_t g = t.GroupCount() - 1; g >= 0; --g) {
        MeshGroup& group = t.GroupAt(g);
        if (!group.HasNormals() || options.recalculateNormals) GenerateNormals(group);
        if (options.skipValidation) continue;
        MeshWelder welder;
        MeshGroup welded;
        if (welder.Weld(group, welded, options, g)) group.Assign(welded);
        GroupTesselator::Result r = GroupTesselator().Tesselate(group, g);
        report.keptQuadrilaterals += r.kept;
        report.fannedPolygons += r.fanned;
    }
    if (options.mergeGroups) {
        while (t.GroupCount() >= 2) {
            t.GroupAt(0).Append(t.GroupAt(t.GroupCount() - 1));
            t.RemoveGroup(t.GroupCount() - 1);
        }
    }
    return report;
}

bool Exchange_TranslateToFact(const FS_Path& source, const FS_Path& fact, const ImportOptions& options, PreparationReport* report) {
    OV_Translator translator;
    {
        Strm_FileStream input(source, kStrm_Read);
        Glo_BufferedReader buffered(input);
        Glo_Importer* importer = Glo_FindImporter(source.GetFileType() ? source.GetFileType() : FS_GetFileTypeOfName(source), buffered);
        if (!importer) return false;
        importer->Import(translator, buffered);
    }
    PreparationReport r = Exchange_PrepareModel(translator, source.LastName().GetText(), options);
    if (report) *report = r;
    Fm_FactExporter exporter;
    FS_SafeSaveFile save(fact, kStrm_Write);
    exporter.Export(translator, *save.GetStream());
    save.Commit();
    return true;
}

void Exchange_TranslateFromFact(const FS_Path& fact, const FS_Path& output, Glo_Exporter& exporter) {
    OV_Translator translator;
    {
        Strm_FileStream input(fact, kStrm_Read);
        Fm_FactImporter().Import(translator, input);
    }
    FS_SafeSaveFile save(output, kStrm_Write);
    exporter.Export(translator, *save.GetStream());
    save.Commit();
}
