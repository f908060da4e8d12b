// Turning a view from an eye towards a target: the heading, pitch and roll angles, the aim rotation and
// the whole view transform, in the row-vector convention of the M3D_ matrices. The constants are the
// single-precision degree factors and the 29-bit pi that stored scenes were computed with.
#pragma once

inline constexpr double kDegreesPerRadian = double(57.29578f);
inline constexpr double kRadiansPerDegree = double(0.017453292f);
inline constexpr double kAimPi = 3.1415926292538643;
inline constexpr double kAimHalfPi = 1.5707963146269321;

// (pitch, heading, roll) in radians for the line from eye to target; a null roll (degrees) gives 0.
// Coincident points give heading 0 and pitch 0.
void Camera_AimAnglesRad(const double eye[3], const double target[3], const double* roll, double out[3]);
// The rotation that maps the line from eye to target onto +Z, then the roll: the identity post-multiplied
// by rotations about Y (heading), X (pitch) and Z (roll).
void Camera_AimRotation(const double eye[3], const double target[3], const double* roll, double out[4][4]);
// The same after a translation by -eye: the world-to-view transform.
void Camera_ViewMatrix(const double eye[3], const double target[3], const double* roll, double out[4][4]);
// The third Euler angle (order 5, degrees) of matrix x the aim rotation from eye to target without roll.
double Camera_AimEuler(const double matrix[4][4], const double eye[3], const double target[3]);
