// The camera element's record (kind 1) and its rotoscope image records (kind 14): the fields beyond the
// full element, their defaults, the plain record operations (make, copy, free, the undo fields) and the
// image list with its frame rule and mappings. What a camera does (channels, view, lens) is the camera
// kind's, in animator/kinds, which registers over the plain record functions installed here.
#pragma once
#include <cstdint>

#include "animator/scene/ElementRecord.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoJournal.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWRect.h"
#include "util/RepeatMapping.h"

inline constexpr int16_t kKindRotoImage = 14;

// Undo field ids of the camera's own fields (byte widths in brackets).
enum CameraFieldId : int32_t {
    kFieldCameraFlags = 22,          // [4]
    kFieldCameraStereo = 24,         // [1]
    kFieldCameraStereoEyes = 25,     // [2]
    kFieldCameraConverge = 26,       // [2]
    kFieldCameraDof = 27,            // [1]
    kFieldCameraDofFocus = 28,       // [2]
    kFieldCameraJitter = 29,         // [8]
    kFieldCameraShutter = 30,        // [1]
};

struct CameraElementRecord;

// One rotoscope image of a camera: a sub-record (kind 14, category 0) in the camera's image list. The
// list keeps every foreground image (type 2) before every background image (type 1).
struct RotoImage {
    NodeHeader header;
    CameraElementRecord* camera;   // the owner
    int32_t type;                  // 1 background, 2 foreground
    uint8_t active;                // 1
    int32_t flags;                 // 3; bit 0 is replaced by the type when written for the renderer
    int32_t marks;                 // transient: bit 0 marks the image for a list operation
    FS_Path file;
    uint8_t viewFlag;
    int16_t mode;
    int32_t wrap;                  // low half horizontal, high half vertical
    FWRect crop;                   // image pixels
    FWRect bounds;                 // the image's own rectangle
    double blur;                   // 1.0; a channel overrides it
    double opacity;                // 1.0; a channel overrides it
    int32_t samples;               // 5
    SequenceSettings sequence;     // first 1, limit 0, count 0, rate 1.0, loop 0
    double offsetX, offsetY;       // image centre from the frame centre, in frame widths and heights
    double scaleX, scaleY;         // image size in frame widths and heights
    int32_t folderChannel;         // 0: no channels
    int32_t offsetXChannel, offsetYChannel, scaleXChannel, scaleYChannel, opacityChannel, blurChannel;
    RotoImage* sortLink;           // transient
};

// Data a scene importer attaches; the camera deletes it with itself.
class CameraImportAux {
public:
    virtual ~CameraImportAux() = default;
};

// The program-wide camera-icon settings a, b, c, d (a is the icon size).
struct CameraIconSettings {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};
CameraIconSettings& Camera_IconSettings();

struct CameraPrimitive;   // the camera's display icon (drawn by the display layer; none is made yet)

struct CameraElementRecord {
    ElementRecord full;
    int32_t cameraFlags;            // bit 0 cone, 1 caps, 2 stereo eyes, 3-4 kept, 5 projects its maps
    int32_t mapTargetMode;          // 0 none, 1 every element, 2 mapTarget
    NodeHeader* mapTarget;          // an element or a selection set (kind 15)
    uint8_t renderImages;           // 1
    RotoImage* imageList;           // owned
    int32_t imageState[3];          // 0, 1, 0
    void* currentImage;             // the picture a camera view shows; null for none
    int16_t viewFormat;             // 1 horizontal, 2 vertical, 3 diagonal
    uint8_t jitterActive;           // transient (render hand-off)
    double jitter;                  // 0.75
    const double (*jitterTable)[2]; // transient, owned by the render hand-off
    int32_t jitterIndex;
    uint8_t stereoEnabled;
    int16_t stereoEyes;             // 0 and 4 one pass, 1 left, 2 right, 3 both
    int16_t stereoConvergeOnTarget;
    uint8_t dofEnabled;
    uint8_t dofActive;              // transient
    int16_t dofFocusOnTarget;       // 1
    const double (*lensTable)[2];   // transient, owned by the render hand-off
    int32_t lensIndex;
    uint8_t shutter;
    uint8_t iconColor[4];           // alpha, red, green, blue: 255, 127, 127, 127
    CameraPrimitive* icon;          // owned by the display layer's icon code; null until icons exist
    CameraImportAux* importAux;     // owned
};

// The camera record, or null for anything else (also for a null element).
CameraElementRecord* Camera_AsRecord(NodeHeader* element);
const CameraElementRecord* Camera_AsRecord(const NodeHeader* element);

// A new camera record with the full-element part initialised (kind 1, rotation order 14) and every
// camera field at its default; no name, no channels. Camera_FreeRecord frees the lists, the images and
// the import data, then the record (null: nothing).
CameraElementRecord* Camera_NewRecord();
void Camera_FreeRecord(NodeHeader* camera);
void Camera_SetFieldDefaults(CameraElementRecord* camera);
// The plain record functions as kind 1's create, copy and free (Elem_RegisterRecordKinds calls it), and
// the camera's undo field handler and snapshot fields.
void Camera_RegisterRecordKind();

// ---- Rotoscope images --------------------------------------------------------------------------------
// An allocation failure passes on as an exception.
RotoImage* RotoImage_Create(CameraElementRecord* camera, int32_t type);
void RotoImage_Reset(RotoImage* image);        // every field but camera, type and the channel ids
void RotoImage_Free(RotoImage** image);        // clears the caller's pointer
void RotoImage_FreeList(RotoImage** head);
// marks and sortLink are not copied; the channel ids only when asked.
void RotoImage_Copy(const RotoImage* source, RotoImage* destination, CameraElementRecord* owner, bool withChannelIds);
// Links the image: after the anchor, or (no anchor) after the last image of its type; a type missing
// from the list goes first when the head is a background, last when it is a foreground; any other head
// leaves the image unlinked (answer false). Null images: nothing (false).
bool RotoImage_Insert(RotoImage** head, RotoImage* image, RotoImage* anchor = nullptr);
void RotoImage_Unlink(RotoImage** head, RotoImage* image);
RotoImage* RotoImage_TakeSelected(RotoImage** head);   // marked (bit 0) images, in order; null when none
int32_t RotoImage_CountOfType(const RotoImage* first, int32_t type);
// The file frame (from 0) a project frame (from 0) shows; 1 for a null image. The first frame is held in
// 1..n and the span to at least 1, so the answer always lies inside the file.
int32_t RotoImage_FrameAt(const RotoImage* image, double projectFrame);
// Offset and scale at the request's time: the channel's value when the image has the channel.
void RotoImage_Placement(const RotoImage* image, const EvalRequest* request, double* offsetX, double* offsetY,
                         double* scaleX, double* scaleY, double* opacity = nullptr, double* blur = nullptr);
// Where the image lies in a view rectangle of the camera.
void RotoImage_PlaceInView(const RotoImage* image, const EvalRequest* request, const FWRect& view, FWRect& out);
// The mapping written to the render control file; region size and origin may be null (no region).
void RotoImage_RenderMapping(const RotoImage* image, const EvalRequest* request, const float frameSize[2],
                             const float* regionSize, const float* regionOrigin, float offset[2], float scale[2]);

// Undo: the camera's fields after the scene's parts of its snapshot (images included).
void Camera_XferFields(UndoStream& s, NodeHeader* camera, int16_t mode);
