// The plug-in interface both programs export by name: plain functions whose names begin with OV_, which a plug-in
// binds by looking them up in the main program of the process it runs in. Standard headers only, so plug-ins
// include it without the framework.
//
// Results: status functions answer 0, -1 for a null required argument and -2 when the operation failed;
// constructors answer null on any failure; text sizes are the length + 1; copy functions take the buffer's size
// through a pointer and set it to the characters copied + 1. No exception reaches a plug-in.
//
// Sections: records and handles; conventions; directories and file references; rectangles, cursors and
// screens; drawing; resource files and images; streams; controls; dialogs; OpenGL views; timers and colours.
#pragma once

#include <cstdint>

extern "C" {

// --- Records and handles ------------------------------------------------------------------------------------------

// Right and bottom lie outside: a point is inside when left <= x < right and top <= y < bottom.
struct OV_Rect {
    int32_t left, top, right, bottom;
};
struct OV_RGBColor {
    uint8_t red, green, blue;
};

// Modifier bits handed to mouse and key callbacks.
enum {
    OV_ShiftKey = 0x01,
    OV_RightButton = 0x02,        // F1 or the right mouse button
    OV_ControlKey = 0x04,
    OV_AltKey = 0x08,
    OV_RightButtonToo = 0x10,     // the same source as OV_RightButton
};

// Opaque handles: a plug-in only holds what the interface gave it.
typedef struct OV_DirectoryRefRec* OV_DirectoryRef;
typedef struct OV_FileRefRec* OV_FileRef;
typedef struct OV_StreamRec* OV_Stream;
typedef struct OV_ResourceFileRec* OV_ResourceFile;
typedef struct OV_ContextRec* OV_Context;
typedef struct OV_ImageBufferRec* OV_ImageBuffer;
typedef struct OV_DiskImageRec* OV_DiskImage;
typedef struct OV_DialogRec* OV_Dialog;
typedef struct OV_ControlRec* OV_Control;
typedef struct OV_CursorRec* OV_Cursor;
typedef struct OV_TimerRec* OV_Timer;

// Callbacks. A drawing context passed to a callback lives for the call only.
typedef void (*OV_ControlHitFunction)(OV_Control control, OV_Context context);
typedef void (*OV_ListDoubleClickFunction)(OV_Control list, int item, OV_Context context);
typedef void (*OV_ListReorderFunction)(OV_Control list, OV_Context context);
typedef void (*OV_DialogHitFunction)(OV_Dialog dialog);
typedef int (*OV_DialogValidateFunction)(OV_Dialog dialog);
typedef int (*OV_DialogKeyFilterFunction)(OV_Dialog dialog, int character, int modifiers);
typedef int (*OV_EditTextFilterFunction)(OV_Control control, const char* text);
typedef void (*OV_UserControlDrawFunction)(OV_Control control, OV_Context context);
typedef int (*OV_UserControlClickFunction)(OV_Control control, OV_Context context, int modifiers, int x, int y);
typedef void (*OV_UserControlMouseMovedFunction)(OV_Control control, OV_Context context, int modifiers, int x, int y,
                                                 int phase);
typedef void (*OV_GLDrawFunction)(OV_Control view);
typedef int (*OV_GLClickFunction)(OV_Control view, int modifiers, int x, int y);
typedef void (*OV_GLMouseMovedFunction)(OV_Control view, int modifiers, int x, int y, int phase);
typedef void (*OV_TimerFunction)(OV_Timer timer);

// --- Conventions ------------------------------------------------------------------------------------------------

int OV_GetAPIVersion(void);   // 1

// --- Directories and file references ----------------------------------------------------------------------------

OV_DirectoryRef OV_MakeDirectoryRef(void);
void OV_DestroyDirectoryRef(OV_DirectoryRef directory);
int OV_AppendDirectoryName(OV_DirectoryRef directory, const char* name);
void OV_RemoveLastDirectoryName(OV_DirectoryRef directory);
int OV_GetNumDirectoryNames(OV_DirectoryRef directory);
int OV_GetDirectoryNameSize(OV_DirectoryRef directory, int n);
void OV_GetDirectoryName(OV_DirectoryRef directory, int n, char* buffer, int* size);
int OV_GetDirectoryPathNameSize(OV_DirectoryRef directory);
void OV_GetDirectoryPathName(OV_DirectoryRef directory, char* buffer, int* size);
OV_DirectoryRef OV_GetHomeDirectory(void);
OV_DirectoryRef OV_GetPreferencesDirectory(void);
OV_DirectoryRef OV_GetTemporaryDirectory(void);
int OV_CreateDirectory(OV_DirectoryRef directory);

OV_FileRef OV_MakeEmptyFileRef(void);
OV_FileRef OV_MakeFileRef(OV_DirectoryRef directory, const char* name, uint32_t type, const char* extension);
void OV_DestroyFileRef(OV_FileRef file);
OV_DirectoryRef OV_GetFileDirectory(OV_FileRef file);
int OV_SetFileDirectory(OV_FileRef file, OV_DirectoryRef directory);
int OV_SetFileRefType(OV_FileRef file, uint32_t type);
uint32_t OV_GetFileRefType(OV_FileRef file);
int OV_SetFileRefExtension(OV_FileRef file, const char* extension);
int OV_GetFileRefExtensionSize(OV_FileRef file);
void OV_GetFileRefExtension(OV_FileRef file, char* buffer, int* size);
int OV_SetFileName(OV_FileRef file, const char* name);
int OV_GetFileNameSize(OV_FileRef file);
void OV_GetFileName(OV_FileRef file, char* buffer, int* size);
int OV_GetFilePathNameSize(OV_FileRef file);
void OV_GetFilePathName(OV_FileRef file, char* buffer, int* size);
OV_FileRef OV_AskUserForNewFile(const char* prompt);
OV_FileRef OV_AskUserForExistingFile(const char* prompt);
int OV_DeleteFile(OV_FileRef file);
int OV_FileRefToFSSpec(OV_FileRef file, void* fileSpecification);

// --- Rectangles, cursors and screens ----------------------------------------------------------------------------

int OV_GetRectWidth(const OV_Rect* rect);
int OV_GetRectHeight(const OV_Rect* rect);
OV_Rect* OV_SetRect(OV_Rect* rect, int left, int top, int right, int bottom);
int OV_IsRectEmpty(const OV_Rect* rect);
int OV_IsPtInRect(const OV_Rect* rect, int x, int y);
void OV_UnionRects(const OV_Rect* a, const OV_Rect* b, OV_Rect* out);
int OV_IntersectRects(const OV_Rect* a, const OV_Rect* b, OV_Rect* out);
OV_Rect* OV_InsetRect(OV_Rect* rect, int dx, int dy);
OV_Rect* OV_OffsetRect(OV_Rect* rect, int dx, int dy);
int OV_AreRectsEqual(const OV_Rect* a, const OV_Rect* b);
OV_Cursor OV_MakeCursor(int resourceId);
void OV_DestroyCursor(OV_Cursor cursor);
void OV_SetCursor(OV_Cursor cursor);
OV_Rect* OV_GetMonitorBounds(OV_Rect* out);

// --- Drawing ----------------------------------------------------------------------------------------------------

OV_Context OV_MakeContextForDialog(OV_Dialog dialog);
OV_Context OV_MakeContextForImageBuffer(OV_ImageBuffer buffer);
// One function under four names: deletes a context, dialog, image buffer or stream the interface made.
void OV_DestroyContext(void* object);
void OV_SetClip(OV_Context context, const OV_Rect* rect);
void OV_GetClip(OV_Context context, OV_Rect* rect);
void OV_SetPenMode(OV_Context context, int mode);
int OV_GetPenMode(OV_Context context);
void OV_MoveTo(OV_Context context, int x, int y);
void OV_LineTo(OV_Context context, int x, int y);
void OV_GetPenLocation(OV_Context context, int* x, int* y);
void OV_SetForeColor(OV_Context context, const OV_RGBColor* colour);
void OV_GetForeColor(OV_Context context, OV_RGBColor* colour);
void OV_SetBackColor(OV_Context context, const OV_RGBColor* colour);
void OV_GetBackColor(OV_Context context, OV_RGBColor* colour);
void OV_FrameRect(OV_Context context, const OV_Rect* rect);
void OV_PaintRect(OV_Context context, const OV_Rect* rect);
void OV_EraseRect(OV_Context context, const OV_Rect* rect);
void OV_FrameOval(OV_Context context, const OV_Rect* rect);
void OV_PaintOval(OV_Context context, const OV_Rect* rect);
void OV_DrawImage(OV_Context context, OV_ImageBuffer buffer, const OV_Rect* source, const OV_Rect* destination);
void OV_CaptureImage(OV_Context context, OV_ImageBuffer buffer, const OV_Rect* source, const OV_Rect* destination);
void OV_SetTextSize(OV_Context context, int points);
int OV_GetTextSize(OV_Context context);
void OV_SetTextStyle(OV_Context context, int style);
int OV_GetTextStyle(OV_Context context);
int OV_MeasureText(OV_Context context, const char* text, int length);
void OV_GetFontMetrics(OV_Context context, int* ascent, int* descent, int* leading);
void OV_DrawText(OV_Context context, const char* text, int length);
void OV_DrawTextToFit(OV_Context context, const char* text, int length, int width, int flag);
void OV_DrawTextInRect(OV_Context context, const char* text, int length, const OV_Rect* rect);
void OV_HiliteRect(OV_Context context, const OV_Rect* rect, const OV_RGBColor* first, const OV_RGBColor* second);

// --- Resource files and images ----------------------------------------------------------------------------------

OV_ResourceFile OV_OpenResourceFile(OV_FileRef file);
void OV_CloseResourceFile(OV_ResourceFile file);
void* OV_GetResource(OV_ResourceFile file, uint32_t type, int id, int* size);
void OV_ReleaseResource(void* data);
OV_DiskImage OV_MakeDiskImage(OV_ResourceFile file, uint32_t type, int id);
void OV_DestroyDiskImage(OV_DiskImage image);
OV_ImageBuffer OV_GetDiskImageBuffer(OV_DiskImage image);
OV_ImageBuffer OV_MakeImageBuffer(const OV_Rect* bounds);
void OV_DestroyImageBuffer(void* object);
int OV_GetBufferRowBytes(OV_ImageBuffer buffer);
void* OV_GetBufferBaseAddress(OV_ImageBuffer buffer);   // the whole address of the top row
void OV_GetBufferBounds(OV_ImageBuffer buffer, OV_Rect* bounds);
int OV_ImageBufferToGWorld(OV_ImageBuffer buffer, void** graphicsWorld);

// --- Streams (numbers big-endian) -------------------------------------------------------------------------------

// Modes: 0 read an existing file, 1 create anew, 2 read and write (created when missing).
OV_Stream OV_OpenFileStream(OV_FileRef file, int mode);
void OV_CloseStream(void* object);
int OV_SetStreamPosition(OV_Stream stream, int position);
int OV_GetStreamPosition(OV_Stream stream);
int OV_GetStreamSize(OV_Stream stream);
int OV_ReadStream(OV_Stream stream, void* buffer, int* count);
int OV_WriteStream(OV_Stream stream, const void* buffer, int* count);
int OV_WriteUInt8(OV_Stream stream, int value);
int OV_WriteSInt16(OV_Stream stream, int value);
int OV_WriteUInt16(OV_Stream stream, int value);
int OV_WriteSInt32(OV_Stream stream, int value);
int OV_WriteUInt32(OV_Stream stream, unsigned value);
int OV_WriteFloat32(OV_Stream stream, float value);
int OV_WriteFloat64(OV_Stream stream, double value);
int OV_ReadUInt8(OV_Stream stream, unsigned char* value);
int OV_ReadSInt16(OV_Stream stream, short* value);
int OV_ReadUInt16(OV_Stream stream, uint16_t* value);
int OV_ReadSInt32(OV_Stream stream, int* value);
int OV_ReadUInt32(OV_Stream stream, unsigned* value);
int OV_ReadFloat32(OV_Stream stream, float* value);
int OV_ReadFloat64(OV_Stream stream, double* value);

// --- Controls ---------------------------------------------------------------------------------------------------

int OV_CountControls(OV_Dialog dialog);
OV_Control OV_FindControlByIndex(OV_Dialog dialog, int n);
OV_Control OV_FindControlByID(OV_Dialog dialog, int id);
OV_Dialog OV_GetControlDialog(OV_Control control);
int OV_GetControlType(OV_Control control);
int OV_GetControlID(OV_Control control);
void OV_SetControlID(OV_Control control, int id);
void OV_GetControlBounds(OV_Control control, OV_Rect* bounds);
void OV_SetControlBounds(OV_Control control, const OV_Rect* bounds);
void OV_SetControlVisible(OV_Control control, int visible);
int OV_GetControlVisible(OV_Control control);
int OV_GetControlEnable(OV_Control control);
void OV_SetControlEnable(OV_Control control, int enable);
void OV_InvalControl(OV_Control control);
void OV_SetControlDrawImmediate(OV_Control control, int flag);
int OV_GetControlDrawImmediate(OV_Control control);
int OV_GetControlExtraData(OV_Control control);
void OV_SetControlExtraData(OV_Control control, int data);
void OV_SetControlHitFunction(OV_Control control, OV_ControlHitFunction function);
void OV_SetKeyControl(OV_Control control);
OV_Control OV_GetKeyControl(OV_Dialog dialog);
int OV_TrackMouseDown(OV_Control control, int* x, int* y);
void OV_SetControlTitle(OV_Control control, const char* title);
int OV_GetControlTitleSize(OV_Control control);
void OV_GetControlTitle(OV_Control control, char* buffer, int* size);
int OV_GetControlValue(OV_Control control);
void OV_SetControlValue(OV_Control control, int value);
int OV_GetControlMax(OV_Control control);
void OV_SetControlMax(OV_Control control, int max);
int OV_GetControlImageID(OV_Control control);
void OV_SetControlImageID(OV_Control control, int id);
void OV_GetPushButtonLayout(OV_Control control, int* alignment, int* placement);
void OV_SetPushButtonLayout(OV_Control control, int alignment, int placement);
void OV_SetEditTextString(OV_Control control, const char* text);
int OV_GetEditTextStringSize(OV_Control control);
void OV_GetEditTextString(OV_Control control, char* buffer, int* size);
void OV_SetEditTextSelection(OV_Control control, int start, int end);
void OV_GetEditTextSelection(OV_Control control, int* start, int* end);
void OV_SetEditTextFilter(OV_Control control, int kind, OV_EditTextFilterFunction function);
void OV_GetColorButtonColor(OV_Control control, int* red, int* green, int* blue, int* alpha);
void OV_SetColorButtonColor(OV_Control control, int red, int green, int blue, int alpha);
int OV_CountListItems(OV_Control control);
void OV_InsertListItem(OV_Control control, int n, const char* text);
void OV_RemoveListItem(OV_Control control, int n);
void OV_SetListString(OV_Control control, int n, const char* text);
int OV_GetListStringSize(OV_Control control, int n);
void OV_GetListString(OV_Control control, int n, char* buffer, int* size);
void OV_SetListItemStyle(OV_Control control, int n, int style);
int OV_GetListItemStyle(OV_Control control, int n);
int OV_GetListSelectedItem(OV_Control control);
void OV_SelectListItem(OV_Control control, int n, int select);
int OV_IsListItemSelected(OV_Control control, int n);
void OV_SetListFlags(OV_Control control, int flags);
int OV_GetListFlags(OV_Control control);
void OV_SetListDoubleClickFunction(OV_Control control, OV_ListDoubleClickFunction function);
void OV_SetListReorderFunction(OV_Control control, OV_ListReorderFunction function);
int OV_GetNumTabPanels(OV_Control control);
int OV_GetCurrentTabPanel(OV_Control control);
void OV_SetCurrentTabPanel(OV_Control control, int n);
void OV_SetUserControlDraw(OV_Control control, OV_UserControlDrawFunction function);
void OV_SetUserControlClick(OV_Control control, OV_UserControlClickFunction function);
void OV_SetUserControlMouseMoved(OV_Control control, OV_UserControlMouseMovedFunction function);

// --- Dialogs ----------------------------------------------------------------------------------------------------

OV_Dialog OV_MakeDialog(OV_ResourceFile file, int layoutId);
void OV_DestroyDialog(void* object);
void OV_SetDialogTitle(OV_Dialog dialog, const char* title);
void OV_MoveDialog(OV_Dialog dialog, int x, int y);
void OV_GetDialogPosition(OV_Dialog dialog, int* x, int* y);
void OV_GetDialogSize(OV_Dialog dialog, int* width, int* height);
void OV_SetDialogSize(OV_Dialog dialog, int width, int height);
void OV_GetDialogFrameOffset(OV_Dialog dialog, int* horizontal, int* vertical);
int OV_GetDialogExtraData(OV_Dialog dialog);
void OV_SetDialogExtraData(OV_Dialog dialog, int data);
int OV_ExecuteDialog(OV_Dialog dialog);
void OV_StopDialog(OV_Dialog dialog, int ok);
void OV_SetDialogHitFunction(OV_Dialog dialog, OV_DialogHitFunction function);
void OV_SetDialogValidateFunction(OV_Dialog dialog, OV_DialogValidateFunction function);
void OV_SetDialogKeyFilterFunction(OV_Dialog dialog, OV_DialogKeyFilterFunction function);
int OV_DialogToWindowPtr(OV_Dialog dialog, void** port);

// --- OpenGL views -----------------------------------------------------------------------------------------------

void OV_SetGLDrawFunction(OV_Control view, OV_GLDrawFunction function);
void OV_SetGLClickFunction(OV_Control view, OV_GLClickFunction function);
void OV_SetGLControlMouseMoved(OV_Control view, OV_GLMouseMovedFunction function);
int OV_BeginGLDrawing(OV_Control view);
void OV_EndGLDrawing(OV_Control view);
void OV_WindowToGL(OV_Dialog dialog, int* x, int* y);
void OV_GLToWindow(OV_Dialog dialog, int* x, int* y);

// --- Timers and colours -----------------------------------------------------------------------------------------

OV_Timer OV_MakeTimer(void);
void OV_DestroyTimer(OV_Timer timer);
void OV_SetTimerFunction(OV_Timer timer, OV_TimerFunction function);
void OV_SetTimerExtraData(OV_Timer timer, int data);
int OV_GetTimerExtraData(OV_Timer timer);
int OV_StartPeriodicTimer(OV_Timer timer, int milliseconds);
int OV_StartOneShotTimer(OV_Timer timer, int milliseconds);
int OV_StopTimer(OV_Timer timer);
int OV_PickColor(const char* prompt, const OV_RGBColor* in, unsigned char* out);
int OV_PickColorWithAlpha(const char* prompt, const OV_RGBColor* in, int alphaIn, unsigned char* out,
                          unsigned char* alphaOut);

}  // extern "C"
