// After a whole project file is read, the numbers its records store for references (model numbers,
// element kinds and positions, list positions) become references again, step by step in a fixed
// order; a number that finds nothing gives no reference. Positions count within the file read, also
// in a merge.
#pragma once
#include "animator/files/project/ProjectFile.h"

struct NodeHeader;

// Runs the steps in their order for an open or a merge; firstNewFull is the first full element the
// reading added (null: none). The layout-panel and channel-tree steps act only on an open.
void Prj_RestoreReferences(PrjReadKind kind, NodeHeader* firstNewFull);
