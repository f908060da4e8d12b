// Aim angles and matrices of cameras and lights.
#include "animator/scene/CameraAim.h"

#include <cmath>

#include "util/M3D.h"

namespace {

// Heading and pitch of a direction, in radians.
void HeadingPitch(const double d[3], double* heading, double* pitch) {
    double h = d[2] != 0 ? std::atan(std::fabs(d[0]) / std::fabs(d[2])) : d[0] != 0 ? kAimHalfPi : 0.0;
    if (d[2] < 0) h = kAimPi - h;
    *heading = d[0] >= 0 ? -h : h;
    const double e = -d[0] * std::sin(*heading) + d[2] * std::cos(*heading);
    double p = e != 0 ? std::atan(std::fabs(d[1]) / std::fabs(e)) : d[1] != 0 ? kAimHalfPi : 0.0;
    if (e < 0) p = kAimPi - p;
    *pitch = d[1] >= 0 ? p : -p;
}

}  // namespace

void Camera_AimAnglesRad(const double eye[3], const double target[3], const double* roll, double out[3]) {
    const double d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    HeadingPitch(d, &out[1], &out[0]);
    out[2] = roll ? -*roll * kRadiansPerDegree : 0.0;
}

void Camera_AimRotation(const double eye[3], const double target[3], const double* roll, double out[4][4]) {
    double a[3];
    Camera_AimAnglesRad(eye, target, roll, a);
    M3D_MatIdentity(out);
    M3D_MatRotateY(out, a[1]);
    M3D_MatRotateX(out, a[0]);
    M3D_MatRotateZ(out, a[2]);
}

void Camera_ViewMatrix(const double eye[3], const double target[3], const double* roll, double out[4][4]) {
    double a[3];
    Camera_AimAnglesRad(eye, target, roll, a);
    M3D_MatIdentity(out);
    M3D_MatTranslate(out, -eye[0], -eye[1], -eye[2]);
    M3D_MatRotateY(out, a[1]);
    M3D_MatRotateX(out, a[0]);
    M3D_MatRotateZ(out, a[2]);
}

double Camera_AimEuler(const double matrix[4][4], const double eye[3], const double target[3]) {
    double aim[4][4], m[4][4];
    Camera_AimRotation(eye, target, nullptr, aim);
    M3D_MatMultiply(matrix, aim, m);
    double x = 0, y = 0, z = 0;
    M3D_MatToEuler(m, 5, &x, &y, &z);
    return z;
}
