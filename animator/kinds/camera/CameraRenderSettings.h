// The project's render settings in the undo journal: the whole record is recorded (type 42) field by
// field, strings and paths by their characters, and the replay puts every field back.
#pragma once

struct RenderSettings;
class UndoStream;

// Records the project's settings as they are now into the open step (nothing while none is open).
void Undo_RecordRenderSettings();
// Transfers every field of the record in one fixed order (the three journal directions).
void Xfer_RenderSettings(UndoStream& s, RenderSettings* settings, short mode);
// Installs the replay of type 42 (Camera_RegisterKind calls it).
void Camera_RegisterRenderSettingsUndo();
