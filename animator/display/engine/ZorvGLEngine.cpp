// The OpenGL engine: construction, clearing and read-back, accumulation, state, camera and matrices,
// immediate mode and arrays, images, frames, picking and projection.
#include "animator/display/engine/ZorvGLEngine.h"

#include "animator/display/engine/GLContext.h"
#include "animator/display/engine/ZorvPorts.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <new>

namespace Engine3D {

namespace {

const GLenum kDepthFunctions[8] = {GL_NEVER, GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_GREATER, GL_GEQUAL, GL_LESS, GL_LEQUAL};

// OpenGL mode of a primitive code; GL_NONE for other codes.
GLenum PrimitiveMode(int32_t p) {
    switch (p) {
    case 1: return GL_POINTS;
    case 2: return GL_LINES;
    case 3: return GL_TRIANGLES;
    case 4: return GL_QUADS;
    case 5: return GL_LINE_LOOP;
    case 6: return GL_LINE_STRIP;
    case 7: return GL_TRIANGLE_STRIP;
    case 8: return GL_QUAD_STRIP;
    case 9: return GL_TRIANGLE_FAN;
    default: return GL_NONE;
    }
}

bool IsPolygon(int32_t p) { return p == 3 || p == 4 || p == 7 || p == 8 || p == 9; }

} // namespace

// ---- Construction -------------------------------------------------------------------------------------------

Zorv_GLEngine::Zorv_GLEngine(Zorv_EnginePort* enginePort) : port(enginePort) {
    for (int i = 0; i < 16; ++i) viewMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    for (int i = 0; i < 16; ++i) modelviewCache[i] = projectionMatrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
    if (port) port->SetEngine(this);
    const FWRect bounds = port ? port->GetBounds() : FWRect();
    portLeft = bounds.left, portTop = bounds.top;
    windowPort = dynamic_cast<Zorv_WindowPort*>(port);
    offscreenPort = dynamic_cast<Zorv_OffscreenPort*>(port);
    if (windowPort) {
        context = GL_NewWindowContext(windowPort->GetHostWindow(), bounds);
        int x = bounds.left, y = bounds.bottom;
        GL_WindowToGL(windowPort->GetHostWindow(), x, y);
        viewportX = x, viewportY = y;
    } else if (offscreenPort) {
        context = GL_NewImageContext(offscreenPort->image);
    } else {
        throw GL_ExceptionX("an OpenGL context could not be created.");
    }
    width = viewportWidth = bounds.Width();
    height = viewportHeight = bounds.Height();
    cull = std::make_unique<Zorv_CullHelper>();
    pick = std::make_unique<Zorv_PickHelper>(bounds);
    context->MakeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    GLint value = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &value);
    maxLights = value;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    maxTextureSize = value;
    SetCamera(Zorv_Camera());
}

Zorv_GLEngine::~Zorv_GLEngine() {
    try {
        context->MakeCurrent();
        RemoveAllLights();
        DeleteAllTextures();
    } catch (const GL_ExceptionX&) {
        // The context is going anyway: its names die with it.
    }
    GL_DisposeContext(context);
    if (accumulating) GL_DisposeContext(savedContext);
}

// ---- Clearing and read-back ---------------------------------------------------------------------------------

void Zorv_GLEngine::ClearAll() {
    context->Focus();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Zorv_GLEngine::ClearColor() {
    context->Focus();
    glClear(GL_COLOR_BUFFER_BIT);
}

void Zorv_GLEngine::ClearDepth() {
    context->Focus();
    glClear(GL_DEPTH_BUFFER_BIT);
}

void Zorv_GLEngine::ClearAccumulation() {
    context->Focus();
    glClear(GL_ACCUM_BUFFER_BIT);
}

void Zorv_GLEngine::SetReadBack(bool on) {
    if (!on) {
        std::vector<uint8_t>().swap(readBack);
        return;
    }
    if (!readBack.empty()) return;
    try {
        readBack.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    } catch (const std::bad_alloc&) {
        readBack.clear();
    }
}

void Zorv_GLEngine::Redisplay() {
    if (readBack.empty()) return;
    context->Focus();
    context->SetViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    context->Flush();
    if (texturingOn) glEnable(GL_TEXTURE_2D);
    if (depthTestOn) glEnable(GL_DEPTH_TEST);
    glEnable(GL_DITHER);
}

// ---- Accumulation -------------------------------------------------------------------------------------------

void Zorv_GLEngine::SetAccumulation(bool on) {
    if (!windowPort || on == accumulating) return;
    accumulating = on;
    DeleteAllTextures();
    const FWRect bounds = port->GetBounds();
    if (on) {
        savedContext = context;
        context = GL_NewAccumulationContext(windowPort->GetHostWindow(), bounds);
    } else {
        GL_DisposeContext(context);
        context = savedContext;
        savedContext = nullptr;
    }
    int x = bounds.left, y = bounds.bottom;
    GL_WindowToGL(windowPort->GetHostWindow(), x, y);
    viewportX = x, viewportY = y;
}

void Zorv_GLEngine::Accumulate(float weight) {
    context->Focus();
    glAccum(GL_ACCUM, weight);
}

void Zorv_GLEngine::ReturnAccumulation() {
    context->Focus();
    glAccum(GL_RETURN, 1.0f);
}

// ---- State --------------------------------------------------------------------------------------------------

void Zorv_GLEngine::SetAmbient(const Zorv_Color& color) {
    ambient = color;
    context->MakeCurrent();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &ambient.red);
}

void Zorv_GLEngine::SetBackground(const Zorv_Color& color) {
    background = color;
    context->MakeCurrent();
    glClearColor(color.red, color.green, color.blue, color.alpha);
}

void Zorv_GLEngine::SetColor(const Zorv_Color& color) {
    currentColor = color;
    context->MakeCurrent();
    if (materialOn) {
        material.diffuse = color;
        glMaterialfv(GL_FRONT, GL_DIFFUSE, &material.diffuse.red);
    }
    glColor4fv(&currentColor.red);
}

void Zorv_GLEngine::SetCullMode(int32_t mode) {
    cullMode = mode;
    if (mode == 0) {
        glDisable(GL_CULL_FACE);
    } else if (mode == 1) {
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
    } else if (mode == 2) {
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
    }
}

void Zorv_GLEngine::SetPolygonOffset(float factor) {
    polygonOffset = factor;
    if (factor != 0.0f)
        glPolygonOffset(factor, 1.0f);
    else
        glPolygonOffset(0.0f, 0.0f);
}

void Zorv_GLEngine::SetDepthFunction(int32_t code) {
    depthFunction = code;
    if (code >= 0 && code <= 7) glDepthFunc(kDepthFunctions[code]);
}

void Zorv_GLEngine::SetLineWidth(float w) {
    lineWidth = w;
    glLineWidth(w);
}

void Zorv_GLEngine::ApplyBlendFunction() {
    if (passCount > 0) {
        if (shadeMode == 0)
            glBlendFunc(GL_ZERO, GL_ONE);   // unlit geometry adds nothing in an extra lighting pass
        else
            glBlendFunc(GL_ONE, GL_ONE);
    } else if (blendMode == 1) {
        glBlendFunc(GL_ONE, GL_ONE);
    } else if (blendMode == 2) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendFunc(GL_ONE, GL_ZERO);
    }
}

void Zorv_GLEngine::SetShadeMode(int32_t mode) {
    shadeMode = mode;
    if (mode < 0 || mode > 3) return;
    if (mode == 0) {
        glShadeModel(GL_FLAT);
        glDisable(GL_LIGHTING);
    } else {
        glShadeModel(mode == 1 ? GL_FLAT : GL_SMOOTH);
        glEnable(GL_LIGHTING);
        lightingOn = true;
    }
    ApplyBlendFunction();
}

void Zorv_GLEngine::SetColorMaterial(bool on) {
    colorMaterialOn = on;
    context->MakeCurrent();
    if (!on) {
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    SetColorMaterialMode(colorMaterialMode);
    glEnable(GL_COLOR_MATERIAL);
}

void Zorv_GLEngine::SetColorMaterialMode(int32_t mode) {
    colorMaterialMode = mode;
    context->MakeCurrent();
    static const GLenum kModes[4] = {GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT, GL_EMISSION};
    if (mode >= 0 && mode <= 3) glColorMaterial(GL_FRONT, kModes[mode]);
}

void Zorv_GLEngine::SetBlendMode(int32_t mode) {
    blendMode = mode;
    context->MakeCurrent();
    if (mode == 0) {
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
    } else if (mode == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else if (mode == 2) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void Zorv_GLEngine::SetDrawSpace(int32_t space) {
    if (space == drawSpace) return;
    context->MakeCurrent();
    drawSpace = space;
    if (space == 1) {
        depthTestOn = false;
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    } else if (space == 2) {
        depthTestOn = true;
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

void Zorv_GLEngine::SetFog(bool on) {
    fogOn = on;
    context->MakeCurrent();
    if (on)
        glEnable(GL_FOG);
    else
        glDisable(GL_FOG);
}

void Zorv_GLEngine::SetFogParameters(const Zorv_Fog& f) {
    fog = f;
    context->MakeCurrent();
    glFogi(GL_FOG_MODE, f.mode == kZorvFogLinear ? GL_LINEAR : GL_EXP);
    glFogf(GL_FOG_START, f.start);
    glFogf(GL_FOG_END, f.end);
    glFogfv(GL_FOG_COLOR, &fog.color.red);
}

// ---- Camera and matrices ------------------------------------------------------------------------------------

void Zorv_GLEngine::SetCamera(const Zorv_Camera& c) {
    camera = c;
    context->MakeCurrent();
    pick->SetCamera(c);
    cull->SetCamera(c);
    context->SetViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    glGetIntegerv(GL_VIEWPORT, glViewportCache);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (c.perspective) {
        const double fovy = std::atan2((c.top - c.bottom) * 0.5, 1.0) * 114.59155902616465;
        const double aspect = double(c.right - c.left) / double(c.top - c.bottom);
        gluPerspective(fovy, aspect, c.near, c.far);
    } else {
        glOrtho(c.left, c.right, c.bottom, c.top, c.near, c.far);
    }
    glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const Zorv_Point target = c.Target();
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, target.x, target.y, target.z, c.up.x, c.up.y, c.up.z);
    glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
    modelviewDirty = true;
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
}

void Zorv_GLEngine::SetMatrix(const Zorv_Matrix& matrix, int32_t normalMode) {
    model = matrix;
    context->MakeCurrent();
    pick->SetModelMatrix(matrix);
    cull->SetModelMatrix(matrix);
    if (normalMode == 0)
        glDisable(GL_NORMALIZE);
    else if (normalMode == -1)   // SetMatrix without a mode: by the matrix itself
        matrix.PreservesLength() ? glDisable(GL_NORMALIZE) : glEnable(GL_NORMALIZE);
    else if (normalMode == 1)
        glEnable(GL_RESCALE_NORMAL);
    else if (normalMode == 2)
        glEnable(GL_NORMALIZE);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix);
    glMultMatrixf(model.m);
    modelviewDirty = true;
}

void Zorv_GLEngine::SetMatrix(const Zorv_Matrix& matrix) {
    SetMatrix(matrix, -1);
}

// ---- Immediate mode and arrays ------------------------------------------------------------------------------

void Zorv_GLEngine::Begin(int32_t p) {
    drawState = 3;
    const GLenum mode = PrimitiveMode(p);
    if (mode == GL_NONE) return;
    if (IsPolygon(p)) glFrontFace(GL_CW);
    glBegin(mode);
}

void Zorv_GLEngine::End() {
    drawState = 2;
    glEnd();
    glFrontFace(GL_CCW);
}

void Zorv_GLEngine::Color(float r, float g, float b, float a) {
    immediateColor = Zorv_Color(r, g, b, a);
    glColor4fv(&immediateColor.red);
}

void Zorv_GLEngine::Normal(float x, float y, float z) {
    immediateNormal = Zorv_Point(x, y, z);
    glNormal3fv(&immediateNormal.x);
}

void Zorv_GLEngine::TexCoord(float s, float t, float r) {
    immediateTexCoord = Zorv_Point(s, t, r);
    glTexCoord2fv(&immediateTexCoord.x);
}

void Zorv_GLEngine::Vertex(float x, float y, float z) {
    immediateVertex = Zorv_Point(x, y, z);
    if (recordPickVertices) {
        if (pickCount > 3) pickCount = 0;   // a fifth vertex starts the record again
        pickVertices[pickCount++] = immediateVertex;
    }
    glVertex3fv(&immediateVertex.x);
}

void Zorv_GLEngine::ColorArray(int32_t count, const double* rgba) {
    glEnableClientState(GL_COLOR_ARRAY);
    arrayMask |= 1;
    glColorPointer(4, GL_DOUBLE, 0, rgba);
    if (vertexCount == 0) vertexCount = count;
}

void Zorv_GLEngine::ColorArray(int32_t count, const float* rgba) {
    glEnableClientState(GL_COLOR_ARRAY);
    arrayMask |= 1;
    glColorPointer(4, GL_FLOAT, 0, rgba);
    if (vertexCount == 0) vertexCount = count;
}

void Zorv_GLEngine::NormalArray(int32_t count, const double* xyz) {
    glEnableClientState(GL_NORMAL_ARRAY);
    arrayMask |= 2;
    glNormalPointer(GL_DOUBLE, 0, xyz);
    if (vertexCount == 0) vertexCount = count;
}

void Zorv_GLEngine::NormalArray(int32_t count, const float* xyz) {
    glEnableClientState(GL_NORMAL_ARRAY);
    arrayMask |= 2;
    glNormalPointer(GL_FLOAT, 0, xyz);
    if (vertexCount == 0) vertexCount = count;
}

void Zorv_GLEngine::TexCoordArray(int32_t count, const double* str) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    arrayMask |= 4;
    glTexCoordPointer(3, GL_DOUBLE, 0, str);
    if (vertexCount == 0) vertexCount = count;
}

void Zorv_GLEngine::TexCoordArray(int32_t count, const float* str) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    arrayMask |= 4;
    glTexCoordPointer(3, GL_FLOAT, 0, str);
    if (vertexCount == 0) vertexCount = count;
}

void Zorv_GLEngine::VertexArray(int32_t count, const double* xyz) {
    glEnableClientState(GL_VERTEX_ARRAY);
    arrayMask |= 8;
    glVertexPointer(3, GL_DOUBLE, 0, xyz);
    if (vertexCount == 0) vertexCount = count;
}

void Zorv_GLEngine::VertexArray(int32_t count, const float* xyz) {
    glEnableClientState(GL_VERTEX_ARRAY);
    arrayMask |= 8;
    glVertexPointer(3, GL_FLOAT, 0, xyz);
    if (vertexCount == 0) vertexCount = count;
}

void Zorv_GLEngine::InterleavedArray(int32_t format, int32_t count, const void* data) {
    interleavedFormat = format;
    vertexCount = count;
    switch (format) {
    case 1: glInterleavedArrays(GL_V3F, 0, data); break;
    case 2: {
        // Colour (4 floats) then vertex (3 floats): 28 bytes a vertex for both pointers.
        const auto* bytes = static_cast<const uint8_t*>(data);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glColorPointer(4, GL_FLOAT, 28, bytes);
        glVertexPointer(3, GL_FLOAT, 28, bytes + 16);
        break;
    }
    case 3: glInterleavedArrays(GL_N3F_V3F, 0, data); break;
    case 4: glInterleavedArrays(GL_T2F_V3F, 0, data); break;
    case 5: glInterleavedArrays(GL_C4F_N3F_V3F, 0, data); break;
    case 6: glInterleavedArrays(GL_T2F_N3F_V3F, 0, data); break;
    case 7: glInterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, data); break;
    default: break;
    }
}

void Zorv_GLEngine::BeginArrays() {
    drawState = 1;
    vertexCount = 0;
    arraysLocked = false;
}

void Zorv_GLEngine::DrawArrays(int32_t p, int32_t count, const uint32_t* list) {
    arrayPrimitive = p;
    indices = list;
    const GLenum mode = PrimitiveMode(p);
    if (mode == GL_NONE) return;
    const GLsizei elementsByType[10] = {0, count, 2 * count, 3 * count, 4 * count, count + 1, count + 1, count + 1,
                                        2 * count + 1, count + 1};
    const GLsizei elements = elementsByType[p];
    if (IsPolygon(p)) glFrontFace(GL_CW);
    if (!arraysLocked) {
        context->LockArrays(0, vertexCount);
        arraysLocked = true;
    }
    if (list)
        glDrawElements(mode, elements, GL_UNSIGNED_INT, list);
    else
        glDrawArrays(mode, 0, elements);
}

void Zorv_GLEngine::EndArrays() {
    drawState = 2;
    glFrontFace(GL_CCW);
    if (arraysLocked) context->UnlockArrays();
    arraysLocked = false;
    if ((arrayMask & 1) || interleavedFormat == 2 || interleavedFormat == 5 || interleavedFormat == 7)
        SetColor(currentColor);
    if (interleavedFormat != 0) {
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        interleavedFormat = 0;
    } else {
        if (arrayMask & 1) glDisableClientState(GL_COLOR_ARRAY);
        if (arrayMask & 2) glDisableClientState(GL_NORMAL_ARRAY);
        if (arrayMask & 4) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (arrayMask & 8) glDisableClientState(GL_VERTEX_ARRAY);
    }
    arrayMask = 0;
    vertexCount = 0;
}

// ---- Images -------------------------------------------------------------------------------------------------

void Zorv_GLEngine::SetBackgroundImage(const Zorv_ImageRecord& record) {
    backgroundRecord = record;
    backgroundPixels.reset();
    const int32_t w = record.sourceRect.Width(), h = record.sourceRect.Height();
    auto block = record.ReadPixels(0, w, h, true);
    if (!block) return;
    if (w == width && h == height) {
        backgroundPixels = std::move(block);
        return;
    }
    auto scaled = Zorv_PixelBlock::Make(width, height);
    if (!scaled) return;
    context->MakeCurrent();
    gluScaleImage(GL_RGBA, w, h, GL_UNSIGNED_BYTE, block->pixels.get(), width, height, GL_UNSIGNED_BYTE,
                  scaled->pixels.get());
    backgroundPixels = std::move(scaled);
}

void Zorv_GLEngine::SetOverlayImage(const Zorv_ImageRecord& record) {
    overlayRecord = record;
    overlayPixels = record.ReadPixels(0, record.sourceRect.Width(), record.sourceRect.Height(), true);
}

void Zorv_GLEngine::DrawImage(const Zorv_ImageRecord& record) {
    const auto block = record.ReadPixels(0, record.sourceRect.Width(), record.sourceRect.Height(), true);
    if (block) DrawPixelBlock(*block, record.mode);
}

// Draws the block from the port's bottom-left corner, only as many pixels as it holds.
void Zorv_GLEngine::DrawPixelBlock(const Zorv_PixelBlock& block, int32_t mode) {
    if (mode < 0 || mode > 2 || block.width <= 0 || block.height <= 0) return;
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (mode != 0) {
        glEnable(GL_BLEND);
        if (mode == 1)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawPixels(block.width, block.height, GL_RGBA, GL_UNSIGNED_BYTE, block.pixels.get());
    if (mode != 0) {
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_BLEND);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (lightingOn && shadeMode != 0) glEnable(GL_LIGHTING);
    if (texturingOn) glEnable(GL_TEXTURE_2D);
    if (depthTestOn) glEnable(GL_DEPTH_TEST);
    glEnable(GL_DITHER);
}

// ---- Frames -------------------------------------------------------------------------------------------------

void Zorv_GLEngine::BeginFrame() {
    context->Focus();
    drawState = 2;
    ResetLightNumbers();
    if (backgroundShown && backgroundPixels) {
        ClearDepth();
        DrawPixelBlock(*backgroundPixels, 0);
    } else {
        ClearAll();
    }
}

void Zorv_GLEngine::EndFrame(bool wantReadBack) {
    context->Focus();
    drawState = 0;
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    EnableAllLights(false);
    for (int32_t i = 0; i < maxLights; ++i) glDisable(GLenum(GL_LIGHT0 + i));
    passCount = 0;
    if (overlayShown && overlayPixels) DrawPixelBlock(*overlayPixels, 2);
    if (wantReadBack && !readBack.empty()) {
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_SWAP_BYTES, 0);
        glPixelStorei(GL_PACK_LSB_FIRST, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
    }
    context->Flush();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void Zorv_GLEngine::ClearDepthCheckered() {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glEnable(GL_POLYGON_STIPPLE);
    GLubyte pattern[128];
    for (int row = 0; row < 32; ++row)
        for (int b = 0; b < 4; ++b) pattern[row * 4 + b] = (row % 2 == 0) ? 0xAA : 0x55;
    glPolygonStipple(pattern);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    Begin(4);
    Vertex(0, 0, -1);
    Vertex(float(width), 0, -1);
    Vertex(float(width), float(height), -1);
    Vertex(0, float(height), -1);
    End();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_POLYGON_STIPPLE);
    SetDepthFunction(depthFunction);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// ---- Picking and projection ---------------------------------------------------------------------------------

void Zorv_GLEngine::BeginPickFrame() {
    context->Focus();
    drawState = 2;
    recordPickVertices = true;
    pickPrimitive = pickCount = 0;
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

bool Zorv_GLEngine::EndPickFrame() {
    drawState = 0;
    recordPickVertices = false;
    pickPrimitive = pickCount = 0;
    SetCullMode(cullMode);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return true;
}

void Zorv_GLEngine::BeginPick(int32_t p) {
    Begin(p);
    pickPrimitive = p;
    pickCount = 0;
}

bool Zorv_GLEngine::PickPoint(const Zorv_Point2D& where, Zorv_Point& hit, float& depth) {
    End();
    const Zorv_Point2D local(where.x - portLeft, where.y - portTop);
    const int count = pickCount;
    pickCount = 0;
    if (!pick->PickPoint(local, hit, pickVertices, count)) return false;
    depth = pick->Depth(hit);
    return true;
}

bool Zorv_GLEngine::PickRect(const FWRect& rect) {
    End();
    const int count = pickCount;
    pickCount = 0;
    return pick->PickRect(Zorv_Point2D(rect.left - portLeft, rect.top - portTop),
                          Zorv_Point2D(rect.right - portLeft, rect.bottom - portTop), pickVertices, count);
}

bool Zorv_GLEngine::IsCulled(const Zorv_Point& point, const Zorv_Point& normal) {
    return cull->IsCulled(cullMode, point, normal);
}

bool Zorv_GLEngine::Project(const Zorv_Point& p, Zorv_Point2D& out) {
    if (modelviewDirty) {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelviewCache);
        modelviewDirty = false;
    }
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(p.x, p.y, p.z, modelviewCache, projectionMatrix, glViewportCache, &wx, &wy, &wz);
    if (camera.perspective && !(wz > 0.0 && wz < 1.0)) return false;
    // The viewport lies inside the port's window; positions are relative to the viewport's corner.
    wx -= glViewportCache[0];
    wy -= glViewportCache[1];
    out.x = float(portLeft + wx);
    out.y = float(height - wy + portTop);
    return true;
}

void Zorv_GLEngine::Unproject(const Zorv_Point2D& in, Zorv_Point& out) {
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble x = 0, y = 0, z = 0;
    if (gluUnProject(in.x, in.y, 0.0, modelview, projection, viewport, &x, &y, &z))
        out = Zorv_Point(float(x), float(y), float(z));
}

FWDrawContext* Zorv_GLEngine::NewDrawContext(Zorv_EnginePort*) { return context->NewDrawContext(); }

} // namespace Engine3D
