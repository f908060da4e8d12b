// The undo journal: a private temporary file holding the records of the last edit, the typed
// transfer primitives every record is written and read with, the framing of steps and records, and
// the replay that puts the old state back. One step is kept; there is no redo.
//
// File layout, native byte order: offset 0 int32 length of the kept step's records (0 = nothing to
// undo); from offset 4 the records back to back. A record is int16 type, its body, int32 start
// (offset of its type field) and int32 previous (start of the record before it, 0 for the first).
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

enum XferMode : int16_t { kXferRead = 0, kXferWrite = 1, kXferSkip = 2 };

// A journal file that cannot be made, written or read as far as a record claims.
class UndoIOError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Positioned reads and writes on the journal's file descriptor.
class UndoStream {
public:
    explicit UndoStream(int fd) : fd_(fd) {}
    int64_t GetPosition() const { return position_; }
    void SetPosition(int64_t position) { position_ = position; }
    int64_t GetSize() const;
    void Write(const void* bytes, size_t n);
    void Read(void* bytes, size_t n);   // throws UndoIOError when the file ends first
    void Skip(int64_t n);               // forward; throws when it would pass the end of the file
    // Writes value at offset and returns to the position it had.
    void PatchUInt32At(uint32_t value, int64_t offset);

private:
    int fd_;
    int64_t position_ = 0;
};

// One routine per value serves the three directions; any other mode does nothing.
void Xfer_Int16(UndoStream& s, int16_t* v, int16_t mode);
void Xfer_Int32(UndoStream& s, int32_t* v, int16_t mode);
void Xfer_UInt32(UndoStream& s, uint32_t* v, int16_t mode);
void Xfer_UInt8(UndoStream& s, uint8_t* v, int16_t mode);
void Xfer_Char(UndoStream& s, char* v, int16_t mode);
void Xfer_Bool(UndoStream& s, bool* v, int16_t mode);      // reads any non-zero byte as true
void Xfer_Float(UndoStream& s, float* v, int16_t mode);
void Xfer_Double(UndoStream& s, double* v, int16_t mode);
// Reading into null skips; writing from null writes nothing.
void Xfer_Bytes(UndoStream& s, void* bytes, size_t n, int16_t mode);
// Counted string in 256 bytes: length byte, then that many characters.
void Xfer_Str255(UndoStream& s, uint8_t* counted, int16_t mode);
// At most 255 characters (longer strings are cut when written), as a length byte and the characters.
void Xfer_String(UndoStream& s, std::string* v, int16_t mode);
// top, left, bottom, right.
void Xfer_Rect(UndoStream& s, int16_t rect[4], int16_t mode);
// uint32 name count, then per name a uint32 length and its characters; reading replaces all names.
void Xfer_Path(UndoStream& s, std::vector<std::string>* names, int16_t mode);

// ---- The journal ------------------------------------------------------------------------------------
// Change bits that replay handlers report; the replay acts on them afterwards.
using UndoChangeBits = uint32_t;
using UndoHandler = void (*)(UndoStream& stream, UndoChangeBits& bits);

// What the replay asks of subsystems above the scene core; each entry may be null. (Bit 29 frees the
// meshes no group uses with Mesh_FreeUnused; the selection list is rebuilt from the bits after every
// replay.)
struct UndoServices {
    void (*resolveMorphLinks)();                // every replay
};
void Undo_SetServices(const UndoServices* services);   // null: none
UndoServices Undo_GetServices();   // what is set, so one entry can be replaced

// Makes the journal as a new private file (created exclusively, mode 0600, unique to this process)
// in folder, or in $TMPDIR (else /tmp) when folder is null. Throws UndoIOError when it cannot.
void Undo_OpenLog(const char* folder = nullptr);
void Undo_CloseLog();   // deletes the file
bool Undo_IsOpen();
const std::string& Undo_LogPath();
UndoStream* Undo_Stream();   // null when closed

void Undo_BeginStep();
void Undo_EndStep();
void Undo_ContinueStep();
// Replays the kept step, newest record first, and takes one from Prj_ModifiedCount. A journal with
// nothing to undo changes nothing (the project's change count included) and posts nothing.
void Undo_UndoLastStep();
bool Undo_CanUndo();
void Undo_ClearCanUndo();
bool Undo_IsStepOpen();
void Undo_ReplayStep(UndoStream& stream, int64_t trailerOffset);

// Builders frame their records through this: nothing when no step is open; a body that throws
// leaves the step as it was before the record (the exception passes on).
template <class Body>
void Undo_WriteRecord(int16_t type, Body&& body);

void Undo_RegisterHandler(int16_t type, UndoHandler handler);   // types 1-42
UndoHandler Undo_GetHandler(int16_t type);
// During replay: the offset where the body of the record being replayed ends (its trailer).
int64_t Undo_CurrentRecordEnd();

// ---- Internals of the framing used by Undo_WriteRecord ----------------------------------------------
int64_t Undo_RecordStart(int16_t type);   // -1 when no step is open
void Undo_RecordFinish(int64_t start);
void Undo_RecordAbandon(int64_t start);

template <class Body>
void Undo_WriteRecord(int16_t type, Body&& body) {
    const int64_t start = Undo_RecordStart(type);
    if (start < 0) return;
    try {
        body(*Undo_Stream());
    } catch (...) {
        Undo_RecordAbandon(start);
        throw;
    }
    Undo_RecordFinish(start);
}
