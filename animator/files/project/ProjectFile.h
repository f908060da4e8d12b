// The project file ('QPRJ', ".prj"): its program-wide values, the writer of the whole project in the
// order of its top-level groups, the open and merge readers, and the element-list families whose
// chunks are not stored yet.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Env_Exception.h"
#include "framework/tarvik/Strm_Stream.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"

struct NodeHeader;

inline constexpr uint32_t kPrjNoStamp = 0x80000000u;
inline constexpr int16_t kPrjAnyVersion = 32767;   // a 'vrsn' that every reader accepts silently

// Program-wide values of the project (main thread only).
extern uint32_t Prj_ProjectStamp;         // 'magc'; kPrjNoStamp: none yet
extern uint32_t Prj_StateBits;            // 'sysb'; bit 0: the render range was switched to the animation
extern FWPoint Prj_SavedScreenSize;       // 'scrn': v height, h width
extern FWRect Prj_SavedDesktopBounds;     // 'dktp'

// A family of records whose chunks this program cannot store yet: the project is neither written nor
// read with such records, so nothing is silently lost.
class Prj_UnsupportedRecordsX : public Env_ExceptionX {
public:
    explicit Prj_UnsupportedRecordsX(const char* what) : what(what) {}
    const char* name() const override { return "Prj_UnsupportedRecordsX"; }
    const char* what;
};

// The groups of the program's windows, installed by the module that has the windows. Every entry may
// be null: nothing is written for it ('dial' and 'pall' stay empty) and what is read for it is skipped.
struct Prj_WindowGroups {
    void (*writeWindow)(Strm_Stream& stream, int32_t windowId);   // one 'wndw' FORM, or nothing
    void (*readWindow)(Strm_Stream& body, int64_t size);           // the body of one 'wndw'
    void (*writeDialogs)(Strm_Stream& stream);                     // the members of 'dial'
    void (*readDialogs)(Strm_Stream& body, int64_t size);
    void (*writePalettes)(Strm_Stream& stream);                    // the members of 'pall'
    void (*readPalettes)(Strm_Stream& body, int64_t size);
    void (*writeLayoutPanels)(Strm_Stream& stream);                // 'prol' when the layout window keeps its panels
    bool (*readLayoutPanels)(Strm_Stream& body, int64_t size);     // 'prol' of files above version 2807
};
void Prj_SetWindowGroups(const Prj_WindowGroups* groups);   // null: none

// ---- Writing ---------------------------------------------------------------------------------------
// Writes the whole project at the stream's position. False when the user cancelled, a write failed
// or the scene holds records whose family cannot be stored yet (Prj_LastWriteError says which).
bool Prj_WriteProject(Strm_Stream& stream, const FWString& fileName, const FWString& annotation);
bool Prj_WriteProjectNoNote(Strm_Stream& stream, const FWString& fileName);
// Leaves the text unchanged and answers false: the annotation is not kept by this platform.
bool Prj_GetFileNote(const FS_Path& path, FWString& text);
const std::string& Prj_LastWriteError();

// The 'FTBL' chunk: the table of the files the project refers to.
void Prj_WriteFileTable(Strm_Stream& stream);

// ---- Reading ---------------------------------------------------------------------------------------
// Reads the file into the current project (the caller has emptied the scene). True at the end of the
// file; false for a file that cannot be opened, a damaged or cut-short chunk, bad key data or a cancel,
// with Prj_LastReadError naming the file, the offset and the tag. Prj_FileVersion starts from 0.
bool Prj_ReadProject(const FS_Path& path);
bool Prj_ReadProjectForMerge(const FS_Path& path, NodeHeader* mergeParent);
// The same readers on a stream or on bytes in memory; fileName only names the data in messages.
enum class PrjReadKind { Open, Merge };
bool Prj_ReadProjectStream(Strm_Stream& stream, const char* fileName, PrjReadKind kind, NodeHeader* mergeParent);
bool Prj_ReadProjectBytes(const void* data, uint64_t size, const char* fileName, PrjReadKind kind);
// Reads data holding one group (a FORM) with the reader given its body, catching failures as the
// project reader does (Prj_LastReadError). The version in force is the caller's. For tests and fuzzers
// of the group readers.
bool Prj_ReadGroupBytes(const void* data, uint64_t size, const char* name,
                        const std::function<void(Strm_Stream& body, uint32_t type, int64_t size)>& read);

// A chunk of four doubles, the last component first.
void Prj_WriteDoubleQuad(Strm_Stream& stream, uint32_t tag, const float quad[4]);
void Prj_ReadDoubleQuad(Strm_Stream& stream, float quad[4]);

// ---- Element-list families -------------------------------------------------------------------------
// Each writer writes nothing when the scene holds no record of its family and throws
// Prj_UnsupportedRecordsX otherwise; each reader throws it for a list that is not empty.
void Prj_WriteGroupList(Strm_Stream& stream);
