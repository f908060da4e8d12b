// Documents handed over by the desktop (the command line, dropped files and the open command that a
// second start of the program sends), the program's document types, and in-program drag and drop.
#pragma once

#include "framework/util/FWRect.h"
#include "platform/win32/Win32.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FWAppWindow;
struct FWEvent;

// ---- pending documents ----------------------------------------------------------------------------
// Opens the queued documents of the program's types as one OpenFiles call. At the first call it also
// reads the document types and queues the command line's documents.
void FW_OpenPendingFiles();
void FW_QueueFileToOpen(const std::string& path);
// The program's arguments after its own name, each as given (blanks inside a path stay).
void FW_QueueCommandLineFiles();
void FW_HandleDroppedFiles(const MSG& message);
// Parses one execute string: '[', "OPEN(" in any case, the path up to the last ')', then "]" ending
// the text. Reads at most size bytes and stops at a zero byte. True when a document was queued.
bool FW_DDEExecute(const char* data, size_t size);

struct FWDocumentType {
    std::string extension;     // without the point, at most 8 characters
    int32_t iconIndex = 0;
    std::string description;   // at most 99 characters
};
// Reads the document types from the application's resource file ('STR#' 1: string 1 the count N,
// then per type the extension with its point, the icon index and the description). Registers
// nothing with the desktop: on this platform associations are the installer's, never a start's.
void FW_RegisterDocumentTypes();
const std::vector<FWDocumentType>& FW_GetDocumentTypes();
// Whether the text from the path's last '.' is a declared extension, letter case counting.
bool FW_IsDocumentType(const std::string& path);
void FW_ResetShellDocuments();   // forgets the types, the queue and the first-call state

// ---- the local open-command channel ---------------------------------------------------------------
// A second start of a program hands its documents to the running one over a stream socket in a
// folder only the user can enter ($XDG_RUNTIME_DIR, mode 0700); the server accepts only peers that
// run as the same user and reads each command with a fixed bound.
void FW_SetDDEServiceName(const char* service);   // default "TmBabkqb"
std::string FW_DDESocketPath();                   // empty when no private folder can be had
bool FW_StartDDEServer();                         // false when another instance already serves
void FW_StopDDEServer();
bool FW_DDEServerRunning();
// Takes waiting connections and runs their commands; called before each wait for a message.
void FW_PollDDEServer();
// The peer-credential rule: only the user running this program may send commands.
bool FW_DDEPeerAllowed(uint32_t peerUid);
// Sends "[Open(path)]" for each path to the running instance. False when none is listening.
bool FW_SendToRunningInstance(const std::vector<std::string>& paths);
inline constexpr size_t kFWMaxDDECommandBytes = 4096 + 16;
// For the program's entry point, before it makes the application: hands the documents of the command
// line to a running instance. True when one took them and this start should end.
bool FW_HandOffToRunningInstance();

// ---- drag and drop --------------------------------------------------------------------------------
class FWDragScrap {
public:
    virtual ~FWDragScrap() = default;
    virtual uint32_t GetType() const = 0;      // four-character code; a colour is 'ARGB'
    virtual void GetData(const void*& data, int32_t& byteCount) const = 0;
};

class FWDragItem;

class FWDragReceiver {
public:
    virtual ~FWDragReceiver() = default;
    virtual void DragEnter(FWPoint, FWDragItem*) {}
    virtual void DragWithin(FWPoint, FWDragItem*) {}
    virtual void DragLeave(FWPoint, FWDragItem*) {}
    virtual void Drop(FWDragItem*) {}
};

class ImageBuffer;

class FWDragItem {
public:
    FWDragItem() = default;
    ~FWDragItem();
    FWDragItem(const FWDragItem&) = delete;
    FWDragItem& operator=(const FWDragItem&) = delete;

    // Takes the scrap over; one of the same type already held is deleted first.
    FWDragItem* AddScrap(FWDragScrap* scrap);
    bool HasScrap(uint32_t type) const { return FindScrap(type) != nullptr; }
    FWDragScrap* FindScrap(uint32_t type) const;
    int32_t GetScrapCount() const { return int32_t(scraps.size()); }
    // The old image goes; the item keeps a copy of the picture (same bounds, depth and pixels), or
    // none for a null picture.
    void SetImage(const ImageBuffer* picture);
    ImageBuffer* GetImage() const { return image; }

private:
    std::vector<FWDragScrap*> scraps;
    ImageBuffer* image = nullptr;   // owned
};

// The platform carries out no drag: the answer is always 0, so callers take the press as a click.
int32_t FW_StartDrag(const FWEvent& event, FWAppWindow* window, FWDragItem* item);
void FW_RegisterDropTarget(FWDragReceiver* receiver, HWND window, const FWRect& bounds);
void FW_UnregisterDropTarget(FWDragReceiver* receiver);
FWDragReceiver* FW_FindDropTarget(HWND window, FWPoint point);
bool FW_HasDropTargets(HWND window);
void FW_StartDragSupport();
void FW_StopDragSupport();
