// The undo journal: file, transfer primitives, step framing and replay.
#include "animator/scene/UndoJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementSearch.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/ProjectModified.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionList.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoElementRecords.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/UndoSnapshots.h"
#include "util/UserFeedback.h"

// ---- Stream -----------------------------------------------------------------------------------------

int64_t UndoStream::GetSize() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw UndoIOError("undo journal: cannot read its size");
    return int64_t(st.st_size);
}

void UndoStream::Write(const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t done = pwrite(fd_, p, n, off_t(position_));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) throw UndoIOError("undo journal: write failed");
        p += done;
        n -= size_t(done);
        position_ += done;
    }
}

void UndoStream::Read(void* bytes, size_t n) {
    char* p = static_cast<char*>(bytes);
    while (n > 0) {
        const ssize_t done = pread(fd_, p, n, off_t(position_));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) throw UndoIOError("undo journal: record cut short");
        p += done;
        n -= size_t(done);
        position_ += done;
    }
}

void UndoStream::Skip(int64_t n) {
    if (n < 0 || position_ + n > GetSize()) throw UndoIOError("undo journal: skip past the end");
    position_ += n;
}

void UndoStream::PatchUInt32At(uint32_t value, int64_t offset) {
    const int64_t back = position_;
    position_ = offset;
    Write(&value, sizeof value);
    position_ = back;
}

// ---- Transfer primitives ----------------------------------------------------------------------------

namespace {

template <class T>
void XferPlain(UndoStream& s, T* v, int16_t mode) {
    switch (mode) {
    case kXferRead: {
        T value;
        s.Read(&value, sizeof value);
        if (v) *v = value;
        break;
    }
    case kXferWrite: s.Write(v, sizeof *v); break;
    case kXferSkip: s.Skip(int64_t(sizeof(T))); break;
    default: break;
    }
}

}  // namespace

void Xfer_Int16(UndoStream& s, int16_t* v, int16_t mode) { XferPlain(s, v, mode); }
void Xfer_Int32(UndoStream& s, int32_t* v, int16_t mode) { XferPlain(s, v, mode); }
void Xfer_UInt32(UndoStream& s, uint32_t* v, int16_t mode) { XferPlain(s, v, mode); }
void Xfer_UInt8(UndoStream& s, uint8_t* v, int16_t mode) { XferPlain(s, v, mode); }
void Xfer_Char(UndoStream& s, char* v, int16_t mode) { XferPlain(s, v, mode); }
void Xfer_Float(UndoStream& s, float* v, int16_t mode) { XferPlain(s, v, mode); }
void Xfer_Double(UndoStream& s, double* v, int16_t mode) { XferPlain(s, v, mode); }

void Xfer_Bool(UndoStream& s, bool* v, int16_t mode) {
    uint8_t byte = (mode == kXferWrite && v && *v) ? 1 : 0;
    XferPlain(s, &byte, mode);
    if (mode == kXferRead && v) *v = byte != 0;
}

void Xfer_Bytes(UndoStream& s, void* bytes, size_t n, int16_t mode) {
    if (mode == kXferWrite) {
        if (bytes) s.Write(bytes, n);
    } else if (mode == kXferSkip || (mode == kXferRead && !bytes)) {
        s.Skip(int64_t(n));
    } else if (mode == kXferRead) {
        s.Read(bytes, n);
    }
}

void Xfer_Str255(UndoStream& s, uint8_t* counted, int16_t mode) {
    uint8_t n = (mode == kXferWrite && counted) ? counted[0] : 0;
    XferPlain(s, &n, mode == kXferSkip ? int16_t(kXferRead) : mode);
    if (mode == kXferWrite) Xfer_Bytes(s, counted ? counted + 1 : nullptr, n, mode);
    else if (mode == kXferRead && counted) {
        counted[0] = n;
        s.Read(counted + 1, n);
    } else if (mode == kXferRead || mode == kXferSkip) s.Skip(n);
}

void Xfer_String(UndoStream& s, std::string* v, int16_t mode) {
    uint8_t counted[256] = {};
    if (mode == kXferWrite && v) {
        counted[0] = uint8_t(v->size() > 255 ? 255 : v->size());
        std::memcpy(counted + 1, v->data(), counted[0]);
    }
    Xfer_Str255(s, mode == kXferSkip ? nullptr : counted, mode);
    if (mode == kXferRead && v) v->assign(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

void Xfer_Rect(UndoStream& s, int16_t rect[4], int16_t mode) {
    for (int i = 0; i < 4; ++i) Xfer_Int16(s, rect ? &rect[i] : nullptr, rect ? mode : int16_t(kXferSkip));
}

void Xfer_Path(UndoStream& s, std::vector<std::string>* names, int16_t mode) {
    uint32_t count = (mode == kXferWrite && names) ? uint32_t(names->size()) : 0;
    XferPlain(s, &count, mode == kXferSkip ? int16_t(kXferRead) : mode);
    if (mode == kXferRead && names) names->clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = (mode == kXferWrite) ? uint32_t((*names)[i].size()) : 0;
        XferPlain(s, &length, mode == kXferSkip ? int16_t(kXferRead) : mode);
        if (mode == kXferWrite) s.Write((*names)[i].data(), length);
        else if (mode == kXferRead && names) {
            if (length > s.GetSize() - s.GetPosition()) throw UndoIOError("undo journal: path name cut short");
            std::string name(length, '\0');
            s.Read(name.data(), length);
            names->push_back(std::move(name));
        } else s.Skip(length);
    }
}

// ---- Journal state ----------------------------------------------------------------------------------

namespace {

struct Journal {
    int fd = -1;
    std::string path;
    UndoStream* stream = nullptr;
};

Journal gJournal;
bool gStepOpen = false;
int32_t gLastLength = 0;
int32_t gBackLink = 0;
bool gCanUndo = false;
UndoServices gServices{};
UndoHandler gHandlers[43] = {};
int64_t gRecordEnd = 0;

constexpr int64_t kHeaderBytes = 4;
constexpr int64_t kTrailerBytes = 8;

void Post(int32_t code, intptr_t argument, uint32_t mask) { Notify_Post(code, argument, mask); }

void ActOnChangeBits(UndoChangeBits bits) {
    auto on = [bits](int bit) { return (bits >> bit) & 1u; };
    if (on(29)) Mesh_FreeUnused();
    if (on(25)) {
        Hier_RebuildLinks();
        Hier_UpdateAll();
        Post(47, 140, 0x7FFFFFFF);
    }
    if (on(26)) Scene_RebuildAllCurves();
    if (on(21)) Post(1, 0, 0x7FFFFF00);
    if (on(23))
        for (int window = 1; window <= 3; ++window) Post(1, window, 0x7FFFFF00);
    if (on(22)) {
        Post(5, 4, 0x7FFFF000);
        Post(1, 4, 0x7FFFFF00);
    }
    if (on(28)) Post(6, 4, 0x7FFFF000);
    if (on(20)) Post(52, 0, 0x7FFFFF00);
    if (on(24)) {
        Post(31, 0, 0x04FFFFF0);
        Post(23, 0, 0x04FFFFF0);
        Post(29, 0, 0x04FFFFFF);
        Post(30, 0, 0x04FFFFFF);
        Post(17, 0, 0x04FFFFFF);
        Post(44, 0, 0x3FFFFFFF);
        Post(51, 0, 0x7FFFF000);
        for (int panel = 1; panel <= 3; ++panel) Post(24, panel, 0x04FFFFF0);
    }
    if (bits & 0xFFu) Post(13, 0, 0x7FFFF0FF);
    if (on(9)) Post(16, 8100, 0x7FFFF0FF);
    static const int kDialogBits[][2] = {{2, 400}, {3, 401}, {4, 402}, {5, 406}, {6, 415}, {0, 403}, {1, 404},
                                         {10, 408}, {11, 200}, {14, 409}, {16, 413}, {13, 410}, {17, 412}, {12, 407}};
    for (const auto& entry : kDialogBits)
        if (on(entry[0])) Post(10, entry[1], 0x7FFFF0FF);
    if (on(30)) Post(47, 0, 0x7FFFFFFF);
}

}  // namespace

void Undo_SetServices(const UndoServices* services) { gServices = services ? *services : UndoServices{}; }
UndoServices Undo_GetServices() { return gServices; }

void Undo_OpenLog(const char* folder) {
    if (gJournal.stream) return;
    std::string dir = folder ? folder : "";
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        dir = tmp && *tmp ? tmp : "/tmp";
    }
    // mkstemp creates the file with O_CREAT | O_EXCL and mode 0600 under a name no other process has.
    std::string pattern = dir + "/undo-journal-" + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw UndoIOError("undo journal: cannot create " + pattern);
    gJournal.fd = fd;
    gJournal.path = name.data();
    gJournal.stream = new UndoStream(fd);
    gStepOpen = false;
    gLastLength = 0;
    gBackLink = 0;
    gCanUndo = false;
    gJournal.stream->SetPosition(0);
    const int32_t zero = 0;
    gJournal.stream->Write(&zero, sizeof zero);
    Undo_RegisterChannelRecordHandlers();
    Undo_RegisterElementRecordHandlers();
    Undo_RegisterSettingsRecordHandlers();
    Post(41, 0, 0x7FFFFFFF);
}

void Undo_CloseLog() {
    if (!gJournal.stream) return;
    delete gJournal.stream;
    gJournal.stream = nullptr;
    close(gJournal.fd);
    unlink(gJournal.path.c_str());
    gJournal = Journal{};
    gStepOpen = false;
    gCanUndo = false;
}

bool Undo_IsOpen() { return gJournal.stream != nullptr; }
const std::string& Undo_LogPath() { return gJournal.path; }
UndoStream* Undo_Stream() { return gJournal.stream; }

void Undo_BeginStep() {
    if (!gJournal.stream) return;
    Undo_EndStep();
    // A write that failed inside a section must not leave its entry on the stack for later steps.
    Undo_ResetSectionStack();
    // The header is cleared at once: the records it counted are about to be overwritten.
    gJournal.stream->PatchUInt32At(0, 0);
    gJournal.stream->SetPosition(kHeaderBytes);
    gLastLength = 0;
    gBackLink = 0;
    gStepOpen = true;
}

void Undo_EndStep() {
    if (!gJournal.stream || !gStepOpen) return;
    const int32_t length = int32_t(gJournal.stream->GetPosition() - kHeaderBytes);
    gJournal.stream->PatchUInt32At(uint32_t(length), 0);
    gLastLength = length;
    gStepOpen = false;
    gCanUndo = length > 0;
    Post(37, 0, 0x7FFFFFFF);
}

void Undo_ContinueStep() {
    if (!gJournal.stream || gStepOpen) return;
    if (gLastLength > 0) {
        gJournal.stream->SetPosition(kHeaderBytes + gLastLength);
    } else {
        gJournal.stream->SetPosition(kHeaderBytes);
        gBackLink = 0;
    }
    gStepOpen = true;
}

void Undo_UndoLastStep() {
    if (!gJournal.stream) return;
    UndoStream& s = *gJournal.stream;
    s.SetPosition(0);
    int32_t length = 0;
    Xfer_Int32(s, &length, kXferRead);
    // Nothing kept: a second Undo must not make the project look less modified than it is.
    if (length <= 0) return;
    if (length >= kTrailerBytes + 2 && kHeaderBytes + length <= s.GetSize())
        Undo_ReplayStep(s, kHeaderBytes + length - kTrailerBytes);
    s.SetPosition(0);
    const int32_t zero = 0;
    s.Write(&zero, sizeof zero);
    gLastLength = 0;
    gBackLink = 0;
    --Prj_ModifiedCount;
    gCanUndo = false;
    Post(41, 0, 0x7FFFFFFF);
}

bool Undo_CanUndo() { return gCanUndo; }
void Undo_ClearCanUndo() { gCanUndo = false; }
bool Undo_IsStepOpen() { return gStepOpen; }

void Undo_ReplayStep(UndoStream& s, int64_t trailerOffset) {
    Scene_SetFlagAll(16, true);
    UndoChangeBits bits = 0;
    try {
        // Every trailer's place is known from the framing: the last record's from the header, each
        // earlier one's right before the record that follows it. So a handler that meets a record it
        // cannot use never decides where the next record is read.
        int64_t trailer = trailerOffset;
        int32_t expected = -1;   // the start the previous trailer promised
        while (trailer >= kHeaderBytes) {
            s.SetPosition(trailer);
            int32_t start = 0, previous = 0;
            Xfer_Int32(s, &start, kXferRead);
            Xfer_Int32(s, &previous, kXferRead);
            if (start < kHeaderBytes || start + 2 > trailer) break;   // a damaged chain ends the replay
            if (expected >= 0 && start != expected) break;
            if (previous != 0 && (previous < kHeaderBytes || previous + 2 + kTrailerBytes > start)) break;
            User_SpinCursor();
            s.SetPosition(start);
            int16_t type = 0;
            Xfer_Int16(s, &type, kXferRead);
            gRecordEnd = trailer;
            if (UndoHandler handler = Undo_GetHandler(type)) {
                try {
                    handler(s, bits);
                } catch (const UndoIOError&) {
                    // This record's body was unreadable; the ones before it still replay.
                }
            }
            if (previous == 0) break;
            expected = previous;
            trailer = start - kTrailerBytes;
        }
    } catch (const UndoIOError&) {
        // A record cut short ends the replay; what was restored so far stays.
    }
    Notify_PostTimeChanged(0);
    if (gServices.resolveMorphLinks) gServices.resolveMorphLinks();
    ActOnChangeBits(bits);
    Sel_Rebuild();
    Post(7, 0, 0x7FFFF000);
}

int64_t Undo_CurrentRecordEnd() { return gRecordEnd; }

void Undo_RegisterHandler(int16_t type, UndoHandler handler) {
    if (type >= 1 && type <= 42) gHandlers[type] = handler;
}

UndoHandler Undo_GetHandler(int16_t type) { return type >= 1 && type <= 42 ? gHandlers[type] : nullptr; }

int64_t Undo_RecordStart(int16_t type) {
    if (!gJournal.stream || !gStepOpen) return -1;
    const int64_t start = gJournal.stream->GetPosition();
    try {
        Xfer_Int16(*gJournal.stream, &type, kXferWrite);
    } catch (...) {
        gJournal.stream->SetPosition(start);
        throw;
    }
    return start;
}

void Undo_RecordFinish(int64_t start) {
    UndoStream& s = *gJournal.stream;
    int32_t start32 = int32_t(start);
    try {
        Xfer_Int32(s, &start32, kXferWrite);
        Xfer_Int32(s, &gBackLink, kXferWrite);
    } catch (...) {
        s.SetPosition(start);
        throw;
    }
    gBackLink = start32;
}

void Undo_RecordAbandon(int64_t start) { gJournal.stream->SetPosition(start); }
