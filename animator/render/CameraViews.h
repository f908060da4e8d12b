// The view adjustments of the camera records' variants: stereo eyes, VR-scene faces, object-movie frames,
// environment-cube faces, and the variants that put them together with the mirror matrix.
#pragma once

#include <cstdint>

#include "animator/render/SceneRecords.h"

// Eyes of a stereo pass.
enum EyeKind : int16_t { kEyeNone = 0, kEyeLeft = 1, kEyeRight = 2 };

// The camera's stereo values at the frame time.
struct StereoValues {
    int16_t mode = -1;           // negative: no stereo adjustment; 0 or 1 turn, 2 move
    double separation = 0.0;     // channel 2010
    double convergence = 0.0;    // channel 2020, or the aim distance
};

// Turns the view for the eye about the convergence point in front of it (modes 0 and 1), or moves it
// sideways by half the separation (mode 2). No eye or a negative mode leaves the matrix unchanged.
void Camera_ApplyStereo(EyeKind eye, const StereoValues& stereo, M3D_Matrix view);
// VR-scene faces 1 to 6: 0, 180, 90, -90 degrees about y, then -90 and 90 degrees about x.
void Camera_FaceRotation(int16_t face, M3D_Matrix view);

// The grid of an object movie (the render settings' rows, columns and angles, degrees).
struct ObjectMovieGrid {
    int32_t rows = 19, columns = 36;
    double tiltStart = 90.0, tiltEnd = -90.0, panStart = 0.0, panEnd = 360.0;
};
// Frame a (from 1) turns the view about the point at the aim distance; frames beyond rows x columns
// leave it unchanged.
void Camera_ObjectMovieRotation(int32_t frame, double aimDistance, const ObjectMovieGrid& grid, M3D_Matrix view);
// The view from a point along face 1 to 6 (-z, +z, -x, +x, +y, -y), its second axis negated.
void Camera_FaceView(int16_t face, const double centre[3], M3D_Matrix view);

// The adjustments a variant applies to both matrices of a view, in order: stereo, the variant's rotation,
// then the mirror. Depth of field is applied by the caller's view matrices (no sample tables here).
struct ViewAdjustment {
    EyeKind eye = kEyeNone;
    StereoValues stereo;
    int16_t vrFace = 0;              // 1-6 for a VR-scene face
    int32_t objectFrame = 0;         // from 1 for an object-movie frame
    double aimDistance = 0.0;
    ObjectMovieGrid grid;
};
void Camera_AdjustView(const ViewAdjustment& adjustment, M3D_Matrix view);

// The variants that the frame-command writers call. Each answers the record to write.
CameraRecord CtlRec_VrSceneFaceCamera(CameraView view, const ViewAdjustment& adjustment, const ViewGeometry& geometry,
                                      const MotionSettings& motion);
// The object-movie frame's matrix is written twice.
CameraRecord CtlRec_ObjectMovieCamera(CameraView view, const ViewAdjustment& adjustment, const ViewGeometry& geometry,
                                      const MotionSettings& motion);
CameraRecord CtlRec_ViewSnapshotCamera(const M3D_Matrix snapshotView, const ViewGeometry& geometry,
                                       const MotionSettings& motion);
CameraRecord CtlRec_EnvironmentFaceCamera(const double centre[3], int16_t face, const ViewGeometry& geometry,
                                          const MotionSettings& motion);
CameraRecord CtlRec_MirrorVrSceneFaceCamera(CameraView view, const ViewAdjustment& adjustment,
                                            const ViewGeometry& geometry, const MotionSettings& motion,
                                            const M3D_Matrix mirror, const double clipPlane[3]);
CameraRecord CtlRec_MirrorObjectMovieCamera(CameraView view, const ViewAdjustment& adjustment,
                                            const ViewGeometry& geometry, const MotionSettings& motion,
                                            const M3D_Matrix mirror, const double clipPlane[3]);
