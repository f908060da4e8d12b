// The camera's lens and aim math: zoom, focal length and field-of-view angle against the project's film
// and image format, the depth-of-field aperture, aim angles of cameras and lights, and the view changes
// the render hand-off applies for fixed directions, cube faces, tiles, stereo eyes and lens samples.
#pragma once
#include <cstdint>

#include "animator/scene/CameraAim.h"
#include "animator/scene/NodeHeader.h"

// The film's shorter side from the render settings. A film size that is not positive (or not finite)
// counts as the default film, so no conversion divides by zero.
double Camera_FilmShortSide();
// The chosen extent in short sides for a view format (0: the camera's own; 1 horizontal, 2 vertical,
// 3 diagonal; others the short side). An empty image gives 1.
double Camera_ExtentRatio(const NodeHeader* camera, int16_t viewFormat);

// A null camera returns the value unchanged.
double Camera_FocalFromZoom(const NodeHeader* camera, double zoom);
double Camera_ZoomFromFocal(const NodeHeader* camera, double focal);
// Degrees; 0 for a null camera, 180 for a focal length <= 0.
double Camera_AngleFromFocal(const NodeHeader* camera, int16_t viewFormat, double focal);
// With a camera the focal length for the angle, without one the bare zoom factor; angles >= 180 give
// 1e-10 and angles <= 0 give 1e10.
double Camera_ZoomFromAngle(const NodeHeader* camera, int16_t viewFormat, double angle);
double Camera_ApertureRadius(const NodeHeader* camera, double zoom, double fNumber);

// Cameras and lights: heading and pitch (degrees) of the line from position to target and the roll as
// read; other kinds give 0, 0 and leave the roll.
void Camera_AimAngles(NodeHeader* element, double* heading, double* pitch, double* roll);
// The point at the current eye-target distance in the direction of the two angles (degrees).
void Camera_TargetFromAngles(NodeHeader* element, double heading, double pitch, double unused, double out[3]);

void Camera_StandardViewMatrix(int16_t code, const double eye[3], double out[4][4]);
void Camera_FaceRotation(int16_t code, double m[4][4]);
void Camera_TileRotation(int32_t tile, double pivot, double m[4][4], int32_t rows, double pitch0, double pitch1,
                         int32_t columns, double heading0, double heading1);
void Camera_EyeOffset(int16_t eye, int16_t mode, double separation, double convergence, double m[4][4]);
// table: pairs (angle, radius) on the unit lens disc; null: nothing.
void Camera_LensSampleMatrix(int32_t index, const double (*table)[2], double apertureRadius, double focus,
                             double m[4][4]);
