// The mesh records against Mesa's OpenGL: interleaved arrays drawn by OpenGL itself and through the
// element accessors give the same pixels, and the view matrix equals GLU's look-at.
#include <gtest/gtest.h>

#include <GL/glu.h>
#include <GL/osmesa.h>

#include <cstring>
#include <vector>

#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/primitives/ViewState.h"

namespace {

constexpr int kSize = 64;

class GLContext : public ::testing::Test {
protected:
    void SetUp() override {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        ASSERT_NE(context, nullptr);
        pixels.assign(size_t(kSize) * kSize * 4, 0);
        ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kSize, kSize));
    }
    void TearDown() override { OSMesaDestroyContext(context); }
    OSMesaContext context = nullptr;
    std::vector<uint8_t> pixels;
};

// Two triangles whose vertices differ in every component.
DLInterleavedArray* MakeArray(uint32_t format) {
    DLInterleavedArray* a = DL_NewInterleavedArray(6, format);
    const float positions[6][3] = {{-0.9f, -0.9f, 0}, {0.8f, -0.7f, 0.2f}, {0.1f, 0.9f, -0.3f},
                                   {-0.9f, 0.2f, 0.5f}, {-0.2f, -0.4f, 0}, {0.6f, 0.6f, -0.5f}};
    for (int32_t i = 0; i < 6; ++i) {
        std::memcpy(DL_InterleavedPosition(a, i), positions[i], sizeof positions[i]);
        if (float* c = DL_InterleavedColour(a, i)) c[0] = 0.1f * i, c[1] = 1 - 0.15f * i, c[2] = 0.5f, c[3] = 1;
        if (float* n = DL_InterleavedNormal(a, i)) n[0] = 0.2f * i - 0.5f, n[1] = 0.3f, n[2] = 0.9f;
        if (float* t = DL_InterleavedTexCoord(a, i)) t[0] = 0.3f * i, t[1] = 1 - 0.2f * i;
    }
    return a;
}

void SetUpState(const DLInterleavedArray* a) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    if (DL_InterleavedHasNormal(a)) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
    }
    if (DL_InterleavedHasTexCoord(a)) {
        static const uint8_t texels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
    }
}

TEST_F(GLContext, InterleavedArraysDrawTheSameThroughTheAccessors) {
    const struct {
        uint32_t format;
        GLenum gl;
    } formats[] = {{1, GL_V3F}, {3, GL_N3F_V3F}, {4, GL_T2F_V3F}, {5, GL_C4F_N3F_V3F}, {6, GL_T2F_N3F_V3F}, {7, GL_T2F_C4F_N3F_V3F}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        DLInterleavedArray* a = MakeArray(f.format);
        SetUpState(a);
        glInterleavedArrays(f.gl, 0, DL_InterleavedData(a));
        glDrawArrays(GL_TRIANGLES, 0, DL_InterleavedCount(a));
        glFinish();
        std::vector<uint8_t> byGL = pixels;
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);

        SetUpState(a);
        glColor4f(1, 1, 1, 1);
        glNormal3f(0, 0, 1);
        glBegin(GL_TRIANGLES);
        for (int32_t i = 0; i < DL_InterleavedCount(a); ++i) {
            if (const float* c = DL_InterleavedColour(a, i)) glColor4fv(c);
            if (const float* n = DL_InterleavedNormal(a, i)) glNormal3fv(n);
            if (const float* t = DL_InterleavedTexCoord(a, i)) glTexCoord2fv(t);
            glVertex3fv(DL_InterleavedPosition(a, i));
        }
        glEnd();
        glFinish();
        EXPECT_EQ(pixels, byGL);
        size_t lit = 0;
        for (size_t p = 0; p < pixels.size(); p += 4) lit += pixels[p] + pixels[p + 1] + pixels[p + 2] > 0;
        EXPECT_GT(lit, size_t(kSize * kSize / 10)) << "the triangles cover part of the image";
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        DL_FreeInterleavedArray(&a);
    }
}

TEST_F(GLContext, ViewMatrixEqualsGluLookAt) {
    double flip[4][4] = {{0, 1, 0, 0}, {0, 0, -1, 0}, {-1, 0, 0, 0}, {3, -2, 7, 1}};
    for (int32_t axis : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(axis);
        ViewState view;
        View_Init(&view);
        View_SetRects(&view, FWRect(0, 0, 80, 60), FWRect(0, 0, 80, 60), 0);
        View_SetOriginAndScale(&view, 10.5f, -20, 2);
        View_SetOrientation(&view, flip);
        View_SetAxis(&view, axis);
        Engine3D::Zorv_Point eye, d, u;
        View_GetFrame(&view, &eye, &d, &u);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, eye.x - d.x, eye.y - d.y, eye.z - d.z, u.x, u.y, u.z);
        double gl[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, gl);
        // OpenGL's column-major memory is the row-vector matrix row by row.
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(view.matrix[k / 4][k % 4], gl[k], 1e-12) << k;
    }
}

} // namespace
