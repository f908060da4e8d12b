// The plug-in's own rules for numbers and texts in its dialogs, the checks of what the user types, bounded text
// copies, clamps, the module's pseudo-random generator, a millisecond clock and the plug-in's version words.
// Failures pass through the error trace with the source name "Source\OSInterface".
#pragma once

#include "framework/plugin_api/OVInterface.h"

#include <cstdint>
#include <string>

namespace spindrel {

// The colour ramp record of the particle colour dialog: count, two words this layer does not use, then count
// colours of red, green, blue.
struct ColourRampRecord {
    int32_t count;
    int32_t unused[2];
    uint8_t colours[1][3];   // count entries follow one after the other
};

class OSInterface_c {
public:
    // Resource file and dialogs. The resource file "SpindrelBasic.rsc" is opened on first use.
    static OV_ResourceFile GetResourceFile();
    static void CloseResourceFile();
    static int32_t MakeDialog(int16_t id, OV_Dialog* dialog);   // 0, or 6 without the resource file
    static int32_t DestroyDialog(OV_Dialog dialog);
    static int32_t ExecuteDialog(OV_Dialog dialog);
    static int32_t Alert(const char* message, int32_t kind);   // at most 255 characters

    // Controls addressed by dialog and id; a missing control is no error.
    static OV_Control FindControl(OV_Dialog dialog, int32_t id);
    static int32_t HideControl(OV_Dialog dialog, int32_t id);
    static int32_t ShowControl(OV_Dialog dialog, int32_t id);
    static int32_t DisableControl(OV_Dialog dialog, int32_t id);
    static int32_t EnableControl(OV_Dialog dialog, int32_t id);
    static int32_t GetControlEnable(OV_Dialog dialog, int32_t id, int32_t* out);
    static int32_t GetControlValue(OV_Dialog dialog, int32_t id);
    static int32_t SetControlValue(OV_Dialog dialog, int32_t id, int32_t value);
    static int32_t ClearControlValue(OV_Dialog dialog, int32_t id);
    static int32_t SetCheckInverted(OV_Dialog dialog, int32_t id, int32_t value);
    static int32_t GetCheckInverted(OV_Dialog dialog, int32_t id, int32_t* out);
    static void SetControlTitle(OV_Dialog dialog, int32_t id, const char* title);
    static void SetControlImage(OV_Dialog dialog, int32_t id, int32_t imageId);
    static void SetSwitchImage(OV_Dialog dialog, int32_t id, int32_t value);
    static int32_t SetKeyControl(OV_Dialog dialog, int32_t id);

    static void SetControlID(OV_Dialog dialog, int32_t id, int32_t newId);
    static int32_t GetControlID(OV_Control control);
    static OV_Dialog GetControlDialog(OV_Control control);
    static int32_t GetTabPanel(OV_Dialog dialog, int32_t id);
    static void SetTabPanel(OV_Dialog dialog, int32_t id, int32_t panel);
    static void SetDrawImmediate(OV_Dialog dialog, int32_t id, int32_t flag);
    static void InvalidateControl(OV_Dialog dialog, int32_t id);
    static void SetControlExtraData(OV_Dialog dialog, int32_t id, int32_t data);
    static void SetEditTextFilter(OV_Dialog dialog, int32_t id, OV_EditTextFilterFunction function);
    static void SetHitFunction(OV_Dialog dialog, int32_t id, OV_ControlHitFunction function);
    static void SetUserDraw(OV_Dialog dialog, int32_t id, OV_UserControlDrawFunction function);
    static void SetUserClick(OV_Dialog dialog, int32_t id, OV_UserControlClickFunction function);
    static void SetGLDraw(OV_Dialog dialog, int32_t id, OV_GLDrawFunction function);
    static void SetGLClick(OV_Dialog dialog, int32_t id, OV_GLClickFunction function);
    static void SetGLMouseMoved(OV_Dialog dialog, int32_t id, OV_GLMouseMovedFunction function);
    static int32_t BeginGLDrawing(OV_Control view);
    static void EndGLDrawing(OV_Control view);
    static void SetDialogTitle(OV_Dialog dialog, const char* title);
    static int32_t GetDialogExtraData(OV_Dialog dialog);
    static void SetDialogExtraData(OV_Dialog dialog, int32_t data);
    static void SetDialogKeyFilter(OV_Dialog dialog, OV_DialogKeyFilterFunction function);
    static void SetDialogValidate(OV_Dialog dialog, OV_DialogValidateFunction function);
    // Colours kept as four bytes: alpha, red, green, blue.
    static void GetColourButton(OV_Dialog dialog, int32_t id, uint8_t colour[4]);
    static void SetColourButton(OV_Dialog dialog, int32_t id, const uint8_t colour[4]);
    // Replaces red, green, blue (and alpha with the flag) when the user confirms; nothing on cancel.
    static int32_t PickColour(uint8_t colour[4], const char* prompt, int32_t withAlpha);

    // Cursors 12000 ... 12004, made on first use.
    static void InitCursors();
    static void SetCursor(int32_t id);
    static void ReleaseCursors();
    static int32_t SetCursorNumber(int32_t number);
    static int32_t GetCursorNumber();

    // Colours and user-drawn controls.
    static OV_RGBColor BlendRGB(const OV_RGBColor& a, const OV_RGBColor& b, double fraction);
    // Draws the ramp into a new image buffer of the given size (framed in black); null when none can be made.
    static OV_ImageBuffer RenderColourRamp(const ColourRampRecord* ramp, int32_t width, int32_t height);
    static void DrawColourRamp(OV_Control control, OV_Context context, const ColourRampRecord* ramp);

    // Numbers and text. Work texts are 256 bytes, so at most 255 characters.
    static int32_t FormatNumber(double value, int32_t size, char* buffer, int16_t precision);
    static int32_t TrimZeros(char text[256]);
    static int32_t IntegerToText(char* buffer, int32_t size, int32_t value);
    static int32_t ParseReal(double* out, const char* text);
    static int32_t ParseInteger(int32_t* out, const char* text);
    static int32_t TextLength(int32_t* count, const char* text);
    static void CopyText(char* destination, const char* source, int32_t count, int32_t terminate);
    static void AppendText(char* destination, const char* source, int32_t limit);
    static int32_t CompareText(const char* a, const char* b);
    static void ClampReal(double low, double high, double* value);
    static void ClampInteger(int32_t low, int32_t high, int32_t* value);
    static int32_t IsFinite(double value);
    static int32_t SignalInvalidInput(int32_t);

    // Edit texts of a dialog, addressed by the control's id.
    static int32_t SetEditText(OV_Dialog dialog, int32_t id, const char* text);
    static int32_t GetEditText(char* buffer, int32_t size, OV_Dialog dialog, int32_t id, int32_t* changed);
    static int32_t SetEditTextReal(OV_Dialog dialog, int32_t id, double value);
    static int32_t SetEditTextInteger(OV_Dialog dialog, int32_t id, int32_t value, int32_t blankZero);
    static int32_t GetEditTextInteger(int32_t* out, OV_Dialog dialog, int32_t id, int32_t* changed);
    static int32_t GetEditTextReal(double* out, OV_Dialog dialog, int32_t id);

    // Input checks: 1 accepts the text the field would hold, 0 rejects it; an empty text is always accepted.
    static int32_t ValidateText(const char* text, int32_t mode, int32_t maxLength, double low, double high);
    static int32_t CheckRealText(const char* text, double low, double high);
    static int32_t CheckIntegerText(const char* text, int32_t low, int32_t high);
    static int32_t CheckIntegerAgainstField(OV_Dialog dialog, const char* text, int32_t low, int32_t fieldId);
    static int32_t CheckRealAgainstField(OV_Dialog dialog, const char* text, double low, int32_t fieldId);
    static int32_t CheckIntegerPushField(OV_Dialog dialog, const char* text, int32_t low, int32_t high,
                                         int32_t fieldId);
    static int32_t CheckRealPushField(OV_Dialog dialog, const char* text, double low, double high, int32_t fieldId);

    // Random numbers, time, versions.
    static double NextRandom();
    static int32_t SeedRandom(uint32_t value);
    static uint32_t MillisecondCount();
    static uint32_t ElapsedMilliseconds();
    static int64_t CurrentTime();
    static int32_t GetPlugInVersion(int32_t ignored = 0);
    static int32_t GetPlugInBuildVersion(int32_t ignored = 0);
    // Opens a path or address with the desktop's default program (an argument vector, never a shell). Without a
    // display the request is only recorded (LastShellRequest). Answers more than 32 when started.
    static int32_t OpenWithShell(const char* path);
    static const std::string& LastShellRequest();
};

}  // namespace spindrel
