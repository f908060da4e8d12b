// The OpenGL engine's lights with their OpenGL light numbers and the lighting passes that draw more
// lights than OpenGL offers, its materials, and its textures made from texture sources.
#include "animator/display/engine/ZorvGLEngine.h"

#include "animator/display/engine/GLContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Engine3D {

namespace {

float Limited(float value, float high) {
    if (!(value >= 0.0f)) return 0.0f;   // negative or not a number
    return std::min(value, high);
}

// The largest power of two not above |n| (1 for 0).
int PowerDown(int n) {
    n = std::abs(n);
    int p = 1;
    while (p * 2 <= n) p *= 2;
    return p;
}

} // namespace

// ---- Light numbers and set-up -------------------------------------------------------------------------------

void Zorv_GLEngine::ResetLightNumbers() {
    freeLights.clear();
    const int32_t count = std::min(int32_t(lights.size()), maxLights);
    for (int32_t i = 0; i < count; ++i) {
        freeLights.push_back(GL_LIGHT0 + i);
        glDisable(GLenum(GL_LIGHT0 + i));
    }
}

void Zorv_GLEngine::SetUpLight(Zorv_LightSlot& slot) {
    const Zorv_Light& l = *slot.light;
    const GLenum n = GLenum(slot.glLight);
    if (shadeMode != 0) {
        glEnable(GL_LIGHTING);
        lightingOn = true;
    }
    const float color[4] = {l.color.red * l.intensity, l.color.green * l.intensity, l.color.blue * l.intensity,
                            l.color.alpha * l.intensity};
    glLightfv(n, GL_DIFFUSE, color);
    glLightfv(n, GL_SPECULAR, color);
    auto falloff = [&] {
        glLightf(n, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(n, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(n, GL_QUADRATIC_ATTENUATION, l.range > 0.0f ? 10.0f / (l.range * l.range) : 0.0f);
    };
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(viewMatrix);
    switch (l.type) {
    case kZorvCameraLight: {
        const float position[4] = {camera.eye.x, camera.eye.y, camera.eye.z, 1.0f};
        glLightfv(n, GL_POSITION, position);
        glLightfv(n, GL_SPOT_DIRECTION, &camera.direction.x);
        falloff();
        glLightf(n, GL_SPOT_CUTOFF, 180.0f);
        glEnable(n);
        break;
    }
    case kZorvDirectionalLight: {
        const float position[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
        glLightfv(n, GL_POSITION, position);
        glLightf(n, GL_SPOT_CUTOFF, 180.0f);
        glEnable(n);
        break;
    }
    case kZorvPointLight: {
        const float position[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
        glLightfv(n, GL_POSITION, position);
        falloff();
        glLightf(n, GL_SPOT_CUTOFF, 180.0f);
        glEnable(n);
        break;
    }
    case kZorvSpotLight: {
        const float position[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
        glLightfv(n, GL_POSITION, position);
        glLightfv(n, GL_SPOT_DIRECTION, &l.direction.x);
        glLightf(n, GL_SPOT_EXPONENT, Limited(l.spotExponent, 128.0f));
        glLightf(n, GL_SPOT_CUTOFF, Limited(l.spotCutoff, 90.0f));
        falloff();
        glEnable(n);
        break;
    }
    default: break;
    }
    glPopMatrix();
}

// The slot takes the last free number and is lit, or waits for a free light.
void Zorv_GLEngine::AssignLight(Zorv_LightSlot& slot, bool on) {
    if (freeLights.empty()) {
        slot.passState = 3;
        return;
    }
    slot.on = on;
    if (on) ++slot.onCount;
    slot.glLight = freeLights.back();
    freeLights.pop_back();
    slot.passState = 1;
    SetUpLight(slot);
}

// ---- Lights -------------------------------------------------------------------------------------------------

void Zorv_GLEngine::AddLight(Zorv_Light* light) {
    if (!light || lights.count(light)) return;
    Zorv_LightSlot slot;
    slot.light = light;
    slot.glLight = GL_LIGHT0;
    lights.emplace(light, slot);
}

void Zorv_GLEngine::EnableLight(Zorv_Light* light, bool on) {
    const auto found = lights.find(light);
    if (found == lights.end()) return;
    Zorv_LightSlot& slot = found->second;
    if (drawState != 2) {
        slot.on = on;
        if (on) ++slot.onCount;
        return;
    }
    switch (slot.passState) {
    case 1:
        if (on == slot.on) return;
        if (!on) {
            glDisable(GLenum(slot.glLight));
            freeLights.push_back(slot.glLight);
            slot.on = false;
            return;
        }
        AssignLight(slot, true);
        return;
    case 2:
        if (on && --slot.waitCount == 0) AssignLight(slot, true);
        return;
    default: return;
    }
}

void Zorv_GLEngine::EnableAllLights(bool on) {
    for (auto& [light, slot] : lights) EnableLight(light, on);
    lightingOn = on;
    if (!on)
        glDisable(GL_LIGHTING);
    else if (shadeMode != 0)
        glEnable(GL_LIGHTING);
}

void Zorv_GLEngine::RemoveLight(Zorv_Light* light) {
    lights.erase(light);
    if (lights.empty()) {
        lightingOn = false;
        glDisable(GL_LIGHTING);
    }
}

void Zorv_GLEngine::RemoveAllLights() {
    lights.clear();
    lightingOn = false;
    glDisable(GL_LIGHTING);
}

// ---- Lighting passes ----------------------------------------------------------------------------------------

void Zorv_GLEngine::BeginPass() {
    context->Focus();
    ResetLightNumbers();
    for (auto& [light, slot] : lights) {
        slot.savedOn = slot.on;
        slot.onCount = slot.waitCount = 0;
        if (!slot.on) {
            slot.passState = 1;
        } else if (!freeLights.empty()) {
            slot.glLight = freeLights.back();
            freeLights.pop_back();
            slot.passState = 1;
            SetUpLight(slot);
        } else {
            slot.passState = 3;
            slot.on = false;
        }
    }
    passCount = 0;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

bool Zorv_GLEngine::NextPass() {
    ResetLightNumbers();
    bool another = false;
    for (auto& [light, slot] : lights) {
        if (slot.passState == 1) {
            slot.passState = 4;
            slot.on = false;
        } else if (slot.passState == 3) {
            slot.on = slot.savedOn;
            slot.waitCount = slot.onCount + 1;
            if (slot.on) {
                if (!freeLights.empty()) {
                    slot.glLight = freeLights.back();
                    freeLights.pop_back();
                    slot.passState = 1;
                    SetUpLight(slot);
                } else {
                    slot.passState = 3;
                    slot.on = false;
                }
            } else {
                slot.passState = 2;
            }
            another = true;   // a light that waited is drawn in a pass of its own
        }
    }
    if (another) {
        glDepthFunc(GL_EQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        ++passCount;
        return false;
    }
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    for (auto& [light, slot] : lights) {
        slot.on = slot.savedOn = false;
        slot.onCount = slot.waitCount = 0;
        slot.passState = 1;
    }
    return true;
}

// ---- Materials ----------------------------------------------------------------------------------------------

void Zorv_GLEngine::ApplyMaterial() {
    if (materialOn) {
        glMaterialfv(GL_FRONT, GL_AMBIENT, &material.ambient.red);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, &material.diffuse.red);
        glMaterialfv(GL_FRONT, GL_SPECULAR, &material.specular.red);
        glMaterialfv(GL_FRONT, GL_EMISSION, &material.emission.red);
        glMaterialf(GL_FRONT, GL_SHININESS, std::min(material.shininess * 4.0f, 128.0f));
    } else {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, black);
        glMaterialfv(GL_FRONT, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT, GL_EMISSION, black);
        glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
    }
}

void Zorv_GLEngine::SetMaterialOn(bool on) {
    materialOn = on;
    context->MakeCurrent();
    ApplyMaterial();
}

void Zorv_GLEngine::SetMaterial(const Zorv_Material& m) {
    material = m;
    context->MakeCurrent();
    ApplyMaterial();
}

// ---- Textures -----------------------------------------------------------------------------------------------

void Zorv_GLEngine::AddTexture(Zorv_TextureSource* source) {
    if (!source || textures.count(source)) return;
    context->MakeCurrent();
    Zorv_GLTexture texture;
    texture.source = source;
    GLuint name = 0;
    glGenTextures(1, &name);
    texture.name = name;
    glBindTexture(GL_TEXTURE_2D, name);
    auto wrap = [](GLenum parameter, int32_t code) {
        if (code == 0 || code == 1) glTexParameteri(GL_TEXTURE_2D, parameter, GL_CLAMP);
        if (code == 2 || code == 3) glTexParameteri(GL_TEXTURE_2D, parameter, GL_REPEAT);
    };
    wrap(GL_TEXTURE_WRAP_S, source->wrapS);
    wrap(GL_TEXTURE_WRAP_T, source->wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelTransferf(GL_ALPHA_SCALE, source->alphaScale);
    const int w = PowerDown(source->region.Width()), h = PowerDown(source->region.Height());
    const auto block = source->MakePixelBlock(0, w, h, false);
    if (block) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, block->pixels.get());
    }
    glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
    textures.emplace(source, texture);
}

void Zorv_GLEngine::BindTexture(Zorv_TextureSource* source) {
    if (!texturingOn) return;
    const auto found = textures.find(source);
    if (found == textures.end()) return;
    glBindTexture(GL_TEXTURE_2D, found->second.name);
    if (source->textureGeneration == 1) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    if (source->environment == kZorvTextureDecal) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    } else if (source->environment == kZorvTextureModulate) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else if (source->environment == kZorvTextureBlend) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    }
}

void Zorv_GLEngine::SetTexturing(bool on) {
    texturingOn = on;
    context->MakeCurrent();
    if (on) {
        glEnable(GL_TEXTURE_2D);
        return;
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void Zorv_GLEngine::RemoveTexture(Zorv_TextureSource* source) {
    const auto found = textures.find(source);
    if (found == textures.end()) return;
    const GLuint name = found->second.name;
    glDeleteTextures(1, &name);
    textures.erase(found);
}

void Zorv_GLEngine::DeleteAllTextures() {
    if (textures.empty()) return;
    context->Focus();
    for (auto& [source, texture] : textures) {
        const GLuint name = texture.name;
        glDeleteTextures(1, &name);
    }
    textures.clear();
}

} // namespace Engine3D
