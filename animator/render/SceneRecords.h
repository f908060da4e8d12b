// The scene records of a frame command: the record-sharing rule, the camera record, the world records and
// the camera's image planes. Each record is written field by field, big-endian unless it says otherwise.
//
// Sections: writer context and shared records; camera record; world records and image planes; mirror.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "animator/render/ControlFileFormat.h"
#include "animator/render/FileTable.h"
#include "animator/render/RenderCtlSection.h"
#include "util/M3D.h"

// Where the scene records of one control file go: the command stream, the file table that references
// resolve through, and the record section that shared payloads are stored in.
struct CtlRecWriter {
    ctl::CtlStream& out;
    FileTable& table;
    RenderCtlSection& section;
};

// fileref flags of the scene records.
inline constexpr uint32_t kFileRefPlain = 0, kFileRefTemporary = ctl::kEntryTemporary,
                          kFileRefPlugIn = ctl::kEntryPlugIn, kFileRefPlugInResident = 0x80000010u,
                          kFileRefShader = 0x20;

// The record-sharing rule. After the tag: with cache c > 0 the back-reference -c; with c = 0 the payload
// is stored in the record section at offset o, -o is written and c becomes o; with c < 0 the payload's
// size and the payload inline (c stays negative). `build` makes the payload; it is called only when the
// payload is written, and must answer exactly `size` bytes.
void CtlRec_WriteShared(CtlRecWriter& w, uint32_t tag, int32_t& cache, int32_t size,
                        const std::function<std::vector<uint8_t>()>& build);

void CtlWrite_Col4(ctl::CtlStream& out, const uint8_t colour[4]);
// A 4x4 matrix as 16 f64, row after row.
void CtlWrite_Mat4(ctl::CtlStream& out, const M3D_Matrix m);

// --- Camera record -----------------------------------------------------------------------------------------------

inline constexpr double kAngleScale = 0.017453292519943295;   // degrees of the light records to radians
inline constexpr double kSmallestZoom = 1e-10;                // a zoom that is not > 0 is written as this
inline constexpr std::size_t kCameraRecordBytes = 8 * 3 + 8 * 12 + 4 + 128 * 2 + 4 * 2;
inline constexpr std::size_t kMirrorClipPlaneBytes = 3 * 8;

// The camera record that follows the frame block. The mirror layout carries the clip plane and is told
// by the sign bit of the near distance.
struct CameraRecord {
    double perspective = 1.0;       // zoom at the frame time
    double viewScale = 1.0;         // the frame's smaller side
    double nearDistance = 0.0;      // near clipping distance of camera views
    bool mirrorLayout = false;
    double clipPlane[3] = {0, 0, 0};   // z = a x + b y + c in camera space
    double aspectX = 1.0;           // inverse pixel aspect
    double aspectY = 1.0;
    double centreX = 0.0;           // image offsets (with pass jitter for the main camera)
    double centreY = 0.0;
    double blurPerspective = 1.0;   // the same values at the neighbouring time
    double blurViewScale = 1.0;
    double blurAspectX = 1.0;
    double blurAspectY = 1.0;
    double blurCentreX = 0.0;
    double blurCentreY = 0.0;
    double motionScale = 0.5;       // shutter as a fraction of a frame
    int16_t blurStepLimit = 0;      // the export's motion-blur word, written sign-extended
    M3D_Matrix viewMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    M3D_Matrix blurViewMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float gammaA = 1.0f;            // program gamma (1.0 for light and map views)
    float gammaB = 1.0f;            // settings gamma
};
void CtlRec_WriteCameraRecord(ctl::CtlStream& out, const CameraRecord& camera);

// The frame's view geometry as the camera records take it.
struct ViewGeometry {
    double smallerSide = 1.0;
    double inversePixelAspect = 1.0;
    double unit = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    float programGamma = 1.0f;
    float settingsGamma = 1.0f;
};

// The element a camera record views from, evaluated at the frame time and at the neighbouring time.
struct CameraView {
    double zoom = 1.0;                 // camera channel 2000 (or the variant's fixed zoom)
    double neighbourZoom = 1.0;
    bool steppedForward = false;       // the neighbouring time lies after the frame: extrapolate backwards
    M3D_Matrix viewMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    M3D_Matrix neighbourViewMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool hasShutter = false;           // the camera's own shutter channel 2050, degrees
    double shutterAngle = 180.0;
    bool jitterOn = false;             // pass jitter of the main camera
    double jitter[2] = {0.0, 0.0};
    double jitterScale = 0.0;
};

// The export's motion settings that every camera record carries.
struct MotionSettings {
    double defaultShutterFraction = 0.5;
    int16_t blurStepLimit = 0;
    double nearDistance = 0.0;
};

// The scene camera for main, base and glow-layer frames (and the camera-view snapshot).
CameraRecord CtlRec_CameraOfView(const CameraView& view, const ViewGeometry& geometry, const MotionSettings& motion);
// The mirror pass of the scene camera: the mirror matrix goes before the view, the clip plane with it.
CameraRecord CtlRec_MirrorCameraOfView(const CameraView& view, const ViewGeometry& geometry,
                                       const MotionSettings& motion, const M3D_Matrix mirror,
                                       const double clipPlane[3]);
// A light's shadow-map view: the cone's zoom, the larger shadow-map side (each at least 1) and the light's
// view matrix for both times, with the default shutter.
CameraRecord CtlRec_LightViewCamera(double coneZoom, double shadowMapWidth, double shadowMapHeight,
                                    const M3D_Matrix lightView, const MotionSettings& motion);
// A map rendered from its owner camera: the camera's zoom and view, the map's resolution.
CameraRecord CtlRec_MapViewCamera(double cameraZoom, int32_t resolution, const M3D_Matrix cameraView,
                                  const MotionSettings& motion);

// --- World records and image planes --------------------------------------------------------------------------------

// World flag bits read by the records and by option word C.
inline constexpr int kWorldFogFlag = 0, kWorldBackgroundFlag = 1, kWorldAmbientFlag = 2, kWorldGradient1Flag = 3,
                     kWorldGradient2Flag = 4, kWorldDomeLightFlag = 5;

// The first world element's values at the frame's time (channel numbers in the comments).
struct WorldValues {
    uint32_t flags = 0;
    uint8_t ambient[4] = {255, 0, 0, 0};      // 2410
    uint8_t background[4] = {255, 0, 0, 0};   // 2400
    int16_t fogType = 0;                      // 1-4, others give 0
    int16_t fogColourSource = 0;              // 1, 2: fog colour; 3: background; other: white
    uint8_t fogColour[4] = {255, 0, 0, 0};    // 2140
    float fogStart = 0, fogEnd = 0;           // 2100, 2110
    float fogStartDensity = 0, fogEndDensity = 0;   // 2120, 2130
    float worldValue = 1.0f;                  // 2500
    float gradient1Value = 0;                 // 2220
    uint8_t gradient1First[4] = {255, 0, 0, 0}, gradient1Second[4] = {255, 0, 0, 0};   // 2200, 2210
    float gradient2Value = 0;                 // 2320
    uint8_t gradient2First[4] = {255, 0, 0, 0}, gradient2Second[4] = {255, 0, 0, 0};   // 2300, 2310
};

// The five world records in order; a null world (no world, or a light or map view) writes the defaults.
void CtlRec_WriteAmbientColour(ctl::CtlStream& out, const WorldValues* world);
void CtlRec_WriteBackgroundColour(ctl::CtlStream& out, const WorldValues* world);
void CtlRec_WriteFog(ctl::CtlStream& out, const WorldValues* world);
void CtlRec_WriteWorldGradient1(ctl::CtlStream& out, const WorldValues* world);
void CtlRec_WriteWorldGradient2(ctl::CtlStream& out, const WorldValues* world);
void CtlRec_WriteWorldRecords(ctl::CtlStream& out, const WorldValues* world);

// One image plane of a camera as the record carries it.
struct ImagePlane {
    bool enabled = true;
    std::string imageFile;
    uint32_t imageIndex = 1;     // the sequence image for the output frame
    uint16_t rect[4] = {0, 0, 0, 0};   // top, left, bottom, right
    float placement[4] = {0, 0, 0, 0};
    float value1 = 0, value2 = 0;
    uint32_t flagWord = 0;
    int16_t kind = 0;            // kind 2 sets bit 0 of the written flags
    uint32_t modePair = 0;       // two 16-bit halves
    uint8_t lastMode = 0;
};
inline constexpr std::size_t kImagePlaneBytes = 4 + 4 + 8 + 16 + 8 + 4;
// Writes nothing unless the switch is on and a plane is enabled; then the count and the enabled planes.
void CtlRec_WriteCameraPlanes(CtlRecWriter& w, bool planeSwitch, const std::vector<ImagePlane>& planes);

// --- Mirror ------------------------------------------------------------------------------------------------------

// The mirror matrix (reflection across the plane of the mirror's square) and the clip plane in camera
// space from the mirror's world placement W (map placement times the group's transform) and the view
// matrix. False when the square is degenerate, or seen exactly edge-on (no finite clip plane): such a
// mirror is not visible and gets no mirror pass.
bool CtlRec_MirrorTransform(const M3D_Matrix placement, const M3D_Matrix view, M3D_Matrix mirror,
                            double clipPlane[3]);
