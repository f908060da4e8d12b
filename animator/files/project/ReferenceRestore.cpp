// The restore steps after reading, in their order.
#include "animator/files/project/ReferenceRestore.h"

#include "animator/files/project/CameraChunks.h"
#include "animator/files/project/DisplayPolygonChunks.h"
#include "animator/files/project/IKHandleChunks.h"
#include "animator/files/project/LightChunks.h"
#include "animator/files/project/ModelChunks.h"
#include "animator/files/project/PlugInChunks.h"
#include "animator/files/project/SelectionSetChunks.h"

// Steps for records this program does not hold yet have nothing to act on and are left out here:
// picture references (refused by the readers until pictures can be named), group materials, morph
// group links, and the open layout window's panels and the project window's channel tree.
void Prj_RestoreReferences(PrjReadKind kind, NodeHeader* firstNewFull) {
    (void)kind;   // the window steps of an open join here with their windows
    Prj_RestoreModelLinks(firstNewFull);
    Prj_RestoreMeshModels();
    Prj_RestorePlugInOwners();
    Prj_RestoreLightSmoke();
    Prj_RestoreLightSources();
    Prj_RestoreIKHandleEnds();
    Prj_RestoreSelectionSetMembers();
    Prj_RestoreEffectorSelectionSets();
    Prj_RestoreCameraSelectionSets();
    Prj_RestoreLightSelectionSets();
    Prj_RestoreGlowSelectionSets();
}
