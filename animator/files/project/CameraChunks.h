// Cameras in project files: the list FORM 'caml' with one FORM 'cama' per camera, and the older
// camera sub-groups that earlier project versions carry. The selection set a camera limits its maps
// to is stored by position and becomes a reference in a restore step once the whole file is read.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

void Prj_WriteCameraList(Strm_Stream& stream);   // nothing when the scene holds no camera
void Prj_ReadCameraList(Strm_Stream& stream, int64_t size);
void Prj_WriteCamera(Strm_Stream& stream, NodeHeader* camera);
void Prj_ReadCamera(Strm_Stream& stream, NodeHeader* camera, int64_t size);

// Forgets the positions an earlier reading kept (every read starts with it).
void Prj_BeginCameraReferences();
// Restore step: the selection set at the stored position becomes the camera's map target.
void Prj_RestoreCameraSelectionSets();
