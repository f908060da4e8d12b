// The user-interface half of OSInterface_c: resource file, dialogs, controls by id, cursors, colours, ramps.
#include "plugins/particles/Source/OSInterface.h"

#include "plugins/particles/Source/Debugger.h"
#include "plugins/particles/Source/HostBinding.h"
#include "plugins/particles/Source/PlugInError.h"

#include <cstring>

namespace spindrel {

namespace {

constexpr const char* kSource = "Source\\OSInterface";
#define OS_ERROR(n) RecordError((n), kSource, __LINE__)

OV_ResourceFile gResources = nullptr;
bool gResourcesOpened = false;
OV_Cursor gCursors[5] = {};
int32_t gCursorNumber = 0;

const OV_RGBColor kBlack{0, 0, 0};

}  // namespace

// --- Resource file and dialogs -------------------------------------------------------------------------------------

OV_ResourceFile OSInterface_c::GetResourceFile() {
    if (!gResourcesOpened) {
        gResources = OpenPlugInResourceFile("SpindrelBasic.rsc");
        gResourcesOpened = true;   // a failed open is not retried until the file is closed
    }
    return gResources;
}

void OSInterface_c::CloseResourceFile() {
    if (gResourcesOpened && gResources) host::OV_CloseResourceFile(gResources);
    gResourcesOpened = false;
    gResources = nullptr;
}

int32_t OSInterface_c::MakeDialog(int16_t id, OV_Dialog* dialog) {
    OV_ResourceFile file = GetResourceFile();
    if (file == nullptr) return 6;
    *dialog = host::OV_MakeDialog(file, id);
    return 0;
}

int32_t OSInterface_c::DestroyDialog(OV_Dialog dialog) {
    if (dialog) host::OV_DestroyDialog(dialog);
    return 0;
}

int32_t OSInterface_c::ExecuteDialog(OV_Dialog dialog) { return host::OV_ExecuteDialog(dialog); }

int32_t OSInterface_c::Alert(const char* message, int32_t kind) {
    if (message == nullptr || std::strlen(message) >= 256) return OS_ERROR(-1);
    OV_Dialog dialog = nullptr;
    if (MakeDialog(1003, &dialog) != 0 || dialog == nullptr) return -1;
    host::OV_SetDialogTitle(dialog, "Alert");
    SetControlTitle(dialog, 4, message);
    if (kind == 0) {
        HideControl(dialog, 6);
        ShowControl(dialog, 3);
    } else if (kind == 1) {
        HideControl(dialog, 3);
        ShowControl(dialog, 6);
    } else {
        DestroyDialog(dialog);
        return OS_ERROR(-1);
    }
    ExecuteDialog(dialog);
    DestroyDialog(dialog);
    return 0;
}

// --- Controls by id ---------------------------------------------------------------------------------------------

OV_Control OSInterface_c::FindControl(OV_Dialog dialog, int32_t id) {
    return dialog ? host::OV_FindControlByID(dialog, id) : nullptr;
}

int32_t OSInterface_c::HideControl(OV_Dialog dialog, int32_t id) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlVisible(c, 0);
    return 0;
}

int32_t OSInterface_c::ShowControl(OV_Dialog dialog, int32_t id) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlVisible(c, 1);
    return 0;
}

int32_t OSInterface_c::DisableControl(OV_Dialog dialog, int32_t id) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlEnable(c, 0);
    return 0;
}

int32_t OSInterface_c::EnableControl(OV_Dialog dialog, int32_t id) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlEnable(c, 1);
    return 0;
}

int32_t OSInterface_c::GetControlEnable(OV_Dialog dialog, int32_t id, int32_t* out) {
    if (OV_Control c = FindControl(dialog, id)) *out = host::OV_GetControlEnable(c);
    return 0;
}

int32_t OSInterface_c::GetControlValue(OV_Dialog dialog, int32_t id) {
    OV_Control c = FindControl(dialog, id);
    return c ? host::OV_GetControlValue(c) : 0;
}

int32_t OSInterface_c::SetControlValue(OV_Dialog dialog, int32_t id, int32_t value) {
    OV_Control c = FindControl(dialog, id);
    if (c == nullptr) return 0;
    int32_t current = host::OV_GetControlValue(c);
    if (int16_t(value) == current) return current;
    host::OV_SetControlValue(c, int16_t(value));
    return 0;
}

int32_t OSInterface_c::ClearControlValue(OV_Dialog dialog, int32_t id) { return SetControlValue(dialog, id, 0); }

int32_t OSInterface_c::SetCheckInverted(OV_Dialog dialog, int32_t id, int32_t value) {
    OV_Control c = FindControl(dialog, id);
    if (c == nullptr) return 0;
    if (value != 0 && value != 1) return OS_ERROR(-1);
    SetControlValue(dialog, id, value == 0 ? 1 : 0);
    return 0;
}

int32_t OSInterface_c::GetCheckInverted(OV_Dialog dialog, int32_t id, int32_t* out) {
    OV_Control c = FindControl(dialog, id);
    if (c == nullptr) return 0;
    int32_t v = host::OV_GetControlValue(c);
    *out = v == 0 ? 1 : v == 1 ? 0 : 2;
    return 0;
}

void OSInterface_c::SetControlTitle(OV_Dialog dialog, int32_t id, const char* title) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlTitle(c, title);
}

void OSInterface_c::SetControlImage(OV_Dialog dialog, int32_t id, int32_t imageId) {
    OV_Control c = FindControl(dialog, id);
    if (c && host::OV_GetControlImageID(c) != imageId) host::OV_SetControlImageID(c, imageId);
}

void OSInterface_c::SetSwitchImage(OV_Dialog dialog, int32_t id, int32_t value) {
    if (FindControl(dialog, id) == nullptr) return;
    SetControlValue(dialog, id, value);
    SetControlImage(dialog, id, 12040 + value);
}

int32_t OSInterface_c::SetKeyControl(OV_Dialog dialog, int32_t id) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetKeyControl(c);
    return 0;
}

void OSInterface_c::SetControlID(OV_Dialog dialog, int32_t id, int32_t newId) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlID(c, newId);
}

int32_t OSInterface_c::GetControlID(OV_Control control) { return host::OV_GetControlID(control); }

OV_Dialog OSInterface_c::GetControlDialog(OV_Control control) { return host::OV_GetControlDialog(control); }

int32_t OSInterface_c::GetTabPanel(OV_Dialog dialog, int32_t id) {
    OV_Control c = FindControl(dialog, id);
    return c ? host::OV_GetCurrentTabPanel(c) : 0;
}

void OSInterface_c::SetTabPanel(OV_Dialog dialog, int32_t id, int32_t panel) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetCurrentTabPanel(c, int16_t(panel));
}

void OSInterface_c::SetDrawImmediate(OV_Dialog dialog, int32_t id, int32_t flag) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlDrawImmediate(c, flag);
}

void OSInterface_c::InvalidateControl(OV_Dialog dialog, int32_t id) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_InvalControl(c);
}

void OSInterface_c::SetControlExtraData(OV_Dialog dialog, int32_t id, int32_t data) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlExtraData(c, data);
}

void OSInterface_c::SetEditTextFilter(OV_Dialog dialog, int32_t id, OV_EditTextFilterFunction function) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetEditTextFilter(c, 5, function);
}

void OSInterface_c::SetHitFunction(OV_Dialog dialog, int32_t id, OV_ControlHitFunction function) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetControlHitFunction(c, function);
}

void OSInterface_c::SetUserDraw(OV_Dialog dialog, int32_t id, OV_UserControlDrawFunction function) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetUserControlDraw(c, function);
}

void OSInterface_c::SetUserClick(OV_Dialog dialog, int32_t id, OV_UserControlClickFunction function) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetUserControlClick(c, function);
}

void OSInterface_c::SetGLDraw(OV_Dialog dialog, int32_t id, OV_GLDrawFunction function) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetGLDrawFunction(c, function);
}

void OSInterface_c::SetGLClick(OV_Dialog dialog, int32_t id, OV_GLClickFunction function) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetGLClickFunction(c, function);
}

void OSInterface_c::SetGLMouseMoved(OV_Dialog dialog, int32_t id, OV_GLMouseMovedFunction function) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetGLControlMouseMoved(c, function);
}

int32_t OSInterface_c::BeginGLDrawing(OV_Control view) { return host::OV_BeginGLDrawing(view); }

void OSInterface_c::EndGLDrawing(OV_Control view) { host::OV_EndGLDrawing(view); }

void OSInterface_c::SetDialogTitle(OV_Dialog dialog, const char* title) { host::OV_SetDialogTitle(dialog, title); }

int32_t OSInterface_c::GetDialogExtraData(OV_Dialog dialog) { return host::OV_GetDialogExtraData(dialog); }

void OSInterface_c::SetDialogExtraData(OV_Dialog dialog, int32_t data) { host::OV_SetDialogExtraData(dialog, data); }

void OSInterface_c::SetDialogKeyFilter(OV_Dialog dialog, OV_DialogKeyFilterFunction function) {
    host::OV_SetDialogKeyFilterFunction(dialog, function);
}

void OSInterface_c::SetDialogValidate(OV_Dialog dialog, OV_DialogValidateFunction function) {
    host::OV_SetDialogValidateFunction(dialog, function);
}

void OSInterface_c::GetColourButton(OV_Dialog dialog, int32_t id, uint8_t colour[4]) {
    OV_Control c = FindControl(dialog, id);
    if (c == nullptr) {
        colour[0] = colour[1] = colour[2] = colour[3] = 0;
        return;
    }
    int red = 0, green = 0, blue = 0, alpha = 0;
    host::OV_GetColorButtonColor(c, &red, &green, &blue, &alpha);
    colour[0] = uint8_t(alpha);
    colour[1] = uint8_t(red);
    colour[2] = uint8_t(green);
    colour[3] = uint8_t(blue);
}

void OSInterface_c::SetColourButton(OV_Dialog dialog, int32_t id, const uint8_t colour[4]) {
    if (OV_Control c = FindControl(dialog, id)) host::OV_SetColorButtonColor(c, colour[1], colour[2], colour[3], colour[0]);
}

int32_t OSInterface_c::PickColour(uint8_t colour[4], const char* prompt, int32_t withAlpha) {
    OV_RGBColor in{colour[1], colour[2], colour[3]};
    unsigned char out[3] = {};
    unsigned char alpha = colour[0];
    int confirmed = withAlpha ? host::OV_PickColorWithAlpha(prompt, &in, colour[0], out, &alpha)
                              : host::OV_PickColor(prompt, &in, out);
    if (confirmed <= 0) return 0;
    if (withAlpha) colour[0] = alpha;
    colour[1] = out[0];
    colour[2] = out[1];
    colour[3] = out[2];
    return 1;
}

// --- Cursors ----------------------------------------------------------------------------------------------------

void OSInterface_c::InitCursors() {
    for (auto& c : gCursors) c = nullptr;
}

void OSInterface_c::SetCursor(int32_t id) {
    if (id < 0 || id > 4) {
        Debugger_c::Trace("OSInterface_c::SetCursor: cursor id out of range");
        return;
    }
    if (gCursors[id] == nullptr) gCursors[id] = host::OV_MakeCursor(12000 + id);
    if (gCursors[id] != nullptr) host::OV_SetCursor(gCursors[id]);
}

void OSInterface_c::ReleaseCursors() {
    for (auto& c : gCursors) {
        if (c) host::OV_DestroyCursor(c);
        c = nullptr;
    }
}

int32_t OSInterface_c::SetCursorNumber(int32_t number) { return gCursorNumber = number; }

int32_t OSInterface_c::GetCursorNumber() { return gCursorNumber; }

// --- Colours and ramps ------------------------------------------------------------------------------------------

OV_RGBColor OSInterface_c::BlendRGB(const OV_RGBColor& a, const OV_RGBColor& b, double f) {
    auto mix = [f](uint8_t x, uint8_t y) { return uint8_t(int(double(x) + (double(y) - double(x)) * f)); };
    return OV_RGBColor{mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
}

OV_ImageBuffer OSInterface_c::RenderColourRamp(const ColourRampRecord* ramp, int32_t width, int32_t height) {
    if (ramp == nullptr || ramp->count <= 0 || width < 3 || height < 3) return nullptr;
    OV_Rect bounds{0, 0, width, height};
    OV_ImageBuffer buffer = host::OV_MakeImageBuffer(&bounds);
    if (buffer == nullptr) return nullptr;
    OV_Context context = host::OV_MakeContextForImageBuffer(buffer);
    if (context == nullptr) {
        host::OV_DestroyImageBuffer(buffer);
        return nullptr;
    }
    host::OV_EraseRect(context, &bounds);
    host::OV_SetForeColor(context, &kBlack);
    host::OV_FrameRect(context, &bounds);
    const auto* colours = reinterpret_cast<const uint8_t(*)[3]>(ramp->colours);
    auto colour = [&](int32_t i) { return OV_RGBColor{colours[i][0], colours[i][1], colours[i][2]}; };
    int32_t d = width - 2;
    for (int32_t s = 0; s < d; ++s) {
        OV_RGBColor c;
        if (ramp->count == 1) {
            c = colour(0);
        } else {
            double e = double(s) / d;
            double step = 1.0 / (ramp->count - 1);
            auto g = int32_t(e / step);
            if (g > ramp->count - 2) g = ramp->count - 2;   // guards rounding at the right edge
            c = BlendRGB(colour(g), colour(g + 1), (e - g * step) / step);
        }
        host::OV_SetForeColor(context, &c);
        host::OV_MoveTo(context, s + 1, 1);
        host::OV_LineTo(context, s + 1, height - 2);
    }
    host::OV_DestroyContext(context);
    return buffer;
}

void OSInterface_c::DrawColourRamp(OV_Control control, OV_Context context, const ColourRampRecord* ramp) {
    if (control == nullptr || context == nullptr || ramp == nullptr || ramp->count == 0) return;
    OV_Rect bounds{};
    host::OV_GetControlBounds(control, &bounds);
    int32_t width = host::OV_GetRectWidth(&bounds), height = host::OV_GetRectHeight(&bounds);
    OV_ImageBuffer buffer = RenderColourRamp(ramp, width, height);
    if (buffer == nullptr) return;
    OV_Rect source{0, 0, width, height};
    host::OV_DrawImage(context, buffer, &source, &bounds);
    host::OV_DestroyImageBuffer(buffer);
}

}  // namespace spindrel
