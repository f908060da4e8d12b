// Pending documents from the command line, drops and the local open-command channel; document types;
// drag items and drop areas.
#include "framework/app/FWShell.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/ImageOps.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "platform/win32/Win32Shell.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
struct ShellDocuments {
    bool started = false;
    std::deque<std::string> pending;
    std::vector<FWDocumentType> types;
};

ShellDocuments& Docs() {
    static auto* docs = new ShellDocuments;
    return *docs;
}

std::string gServiceName = "TmBabkqb";
int gServerSocket = -1;
std::string gServerPath;

// The strings of a 'STR#' resource: a big-endian 16-bit count, then counted strings.
std::vector<std::string> ReadStringList(Rsrc_Handle handle) {
    std::vector<std::string> strings;
    if (!handle) return strings;
    const auto* bytes = static_cast<const uint8_t*>(handle->data);
    const int32_t size = handle->size;
    if (size < 2) return strings;
    int32_t count = bytes[0] << 8 | bytes[1];
    int32_t at = 2;
    for (int32_t i = 0; i < count && at < size; ++i) {
        int32_t n = bytes[at];
        if (at + 1 + n > size) break;
        strings.emplace_back(reinterpret_cast<const char*>(bytes + at + 1), size_t(n));
        at += 1 + n;
    }
    return strings;
}

// Digits read as the resource's author wrote them: value x 10 + digit, other characters ignored.
int32_t ReadDigits(const std::string& text) {
    int32_t value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    return value;
}

// A folder only this user can enter: created with mode 0700 when missing, and refused when it is a
// link, belongs to someone else, or others may enter it.
bool PrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int Connect(const std::string& path) {
    sockaddr_un address;
    if (!FillAddress(path, address)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads one command from an accepted connection: until the peer closes, at most the bound, giving up
// on a peer that stays silent.
void ServeConnection(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || !FW_DDEPeerAllowed(credentials.uid)) {
        OutputDebugStringA("Refused an open command from another user");
        return;
    }
    std::string data;
    char buffer[1024];
    // A peer gets one second in all to send its command, so a silent one cannot stall the program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) break;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        data.append(buffer, size_t(n));
        if (data.size() > kFWMaxDDECommandBytes) {
            OutputDebugStringA("Invalid Execute Command");
            return;
        }
    }
    FW_DDEExecute(data.data(), data.size());
}
}  // namespace

void FW_QueueFileToOpen(const std::string& path) { Docs().pending.push_back(path); }

void FW_QueueCommandLineFiles() {
    const auto& arguments = FW_GetProgramArguments();
    for (size_t i = 1; i < arguments.size(); ++i) FW_QueueFileToOpen(arguments[i]);
}

void FW_OpenPendingFiles() {
    ShellDocuments& docs = Docs();
    if (!docs.started) {
        docs.started = true;
        FW_RegisterDocumentTypes();
        FW_QueueCommandLineFiles();
    }
    FW_PollDDEServer();
    std::vector<std::string> paths;
    while (!docs.pending.empty()) {
        std::string path = docs.pending.front();
        docs.pending.pop_front();
        if (FW_IsDocumentType(path)) paths.push_back(path);
    }
    if (!paths.empty())
        if (FWApp* app = FW_FindApp()) app->OpenFiles(paths);
}

void FW_HandleDroppedFiles(const MSG& message) {
    HDROP drop = reinterpret_cast<HDROP>(message.wParam);
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT size = DragQueryFileA(drop, i, nullptr, 0) + 1;
        std::string path(size, '\0');
        UINT n = DragQueryFileA(drop, i, path.data(), size);
        path.resize(n);
        FW_QueueFileToOpen(path);
    }
    DragFinish(drop);
}

bool FW_DDEExecute(const char* data, size_t size) {
    if (!data) return false;
    const std::string text(data, strnlen(data, size));
    OutputDebugStringA(text.c_str());
    static const char kOpen[] = "OPEN(";
    const size_t nameEnd = 1 + sizeof kOpen - 1;
    bool valid = text.size() > nameEnd && text[0] == '[';
    for (size_t i = 0; valid && i < sizeof kOpen - 1; ++i)
        valid = std::toupper(static_cast<unsigned char>(text[1 + i])) == kOpen[i];
    const size_t close = valid ? text.rfind(')') : std::string::npos;
    valid = valid && close != std::string::npos && close > nameEnd && close + 2 == text.size() && text[close + 1] == ']';
    if (!valid) {
        OutputDebugStringA("Invalid Execute Command");
        return false;
    }
    const std::string argument = text.substr(nameEnd, close - nameEnd);
    FW_QueueFileToOpen(argument);
    OutputDebugStringA(argument.c_str());
    return true;
}

void FW_RegisterDocumentTypes() {
    ShellDocuments& docs = Docs();
    docs.types.clear();
    int32_t file = FW_GetAppResFile();
    if (file <= 0) return;
    int32_t previous = Rsrc_CurResFile();
    Rsrc_UseResFile(file);
    Rsrc_Handle handle = Rsrc_Get1Resource(0x53545223 /* 'STR#' */, 1);
    Rsrc_UseResFile(previous);
    std::vector<std::string> strings = ReadStringList(handle);
    Rsrc_ReleaseResource(handle);
    if (strings.empty()) return;
    const int32_t count = ReadDigits(strings[0]);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = size_t(3 * i + 1);   // string ids 3i + 2, 3i + 3, 3i + 4 counted from 1
        if (at + 2 >= strings.size()) break;
        FWDocumentType type;
        std::string extension = strings[at].substr(0, 9);
        type.extension = extension.empty() ? extension : extension.substr(1);
        type.iconIndex = ReadDigits(strings[at + 1].substr(0, 9));
        type.description = strings[at + 2].substr(0, 99);
        docs.types.push_back(type);
    }
}

const std::vector<FWDocumentType>& FW_GetDocumentTypes() { return Docs().types; }

bool FW_IsDocumentType(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = path.substr(dot);
    for (const FWDocumentType& type : Docs().types)
        if (extension == "." + type.extension) return true;
    return false;
}

void FW_ResetShellDocuments() {
    ShellDocuments& docs = Docs();
    docs.started = false;
    docs.pending.clear();
    docs.types.clear();
}

void FW_SetDDEServiceName(const char* service) { gServiceName = service ? service : ""; }

std::string FW_DDESocketPath() {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        folder = std::string(runtime) + "/fw-dde";
    } else {
        folder = "/tmp/fw-dde-" + std::to_string(geteuid());
    }
    if (!PrivateFolder(folder)) return "";
    std::string name;
    for (char c : gServiceName) name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
    return folder + "/" + name + ".system";
}

bool FW_StartDDEServer() {
    if (gServerSocket >= 0) return true;
    const std::string path = FW_DDESocketPath();
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        OutputDebugStringA("Unable to Register with DDEML Library");
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // A socket is there: another instance serves, or a stale one was left by a crash.
        int other = Connect(path);
        if (other >= 0) {
            close(other);
            close(fd);
            return false;
        }
        unlink(path.c_str());
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            OutputDebugStringA("Unable to Register with DDEML Library");
            return false;
        }
    }
    chmod(path.c_str(), 0600);
    if (listen(fd, 8) != 0) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    gServerSocket = fd;
    gServerPath = path;
    return true;
}

void FW_StopDDEServer() {
    if (gServerSocket < 0) return;
    close(gServerSocket);
    unlink(gServerPath.c_str());
    gServerSocket = -1;
    gServerPath.clear();
}

bool FW_DDEServerRunning() { return gServerSocket >= 0; }

void FW_PollDDEServer() {
    if (gServerSocket < 0) return;
    for (;;) {
        int fd = accept4(gServerSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        ServeConnection(fd);
        close(fd);
    }
}

bool FW_DDEPeerAllowed(uint32_t peerUid) { return peerUid == geteuid(); }

bool FW_SendToRunningInstance(const std::vector<std::string>& paths) {
    const std::string path = FW_DDESocketPath();
    if (paths.empty()) {
        int probe = Connect(path);
        if (probe >= 0) close(probe);
        return probe >= 0;
    }
    for (const std::string& document : paths) {
        int fd = Connect(path);
        if (fd < 0) return false;
        const std::string command = "[Open(" + document + ")]";
        const char* at = command.data();
        size_t left = command.size();
        while (left > 0) {
            ssize_t n = send(fd, at, left, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += n;
            left -= size_t(n);
        }
        close(fd);
        if (left > 0) return false;
    }
    return true;
}

bool FW_HandOffToRunningInstance() {
    const auto& arguments = FW_GetProgramArguments();
    if (arguments.size() < 2) return false;
    return FW_SendToRunningInstance(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
}

// ---- drag and drop ------------------------------------------------------------------------------

namespace {
struct DropArea {
    HWND window;
    FWRect bounds;
    FWDragReceiver* receiver;
};
std::vector<DropArea>& DropAreas() {
    static auto* areas = new std::vector<DropArea>;
    return *areas;
}
}  // namespace

FWDragItem::~FWDragItem() {
    delete image;
    for (FWDragScrap* scrap : scraps) delete scrap;
}

FWDragItem* FWDragItem::AddScrap(FWDragScrap* scrap) {
    if (!scrap) return this;
    auto same = std::find_if(scraps.begin(), scraps.end(),
                             [scrap](FWDragScrap* s) { return s->GetType() == scrap->GetType(); });
    if (same != scraps.end()) {
        delete *same;
        scraps.erase(same);
    }
    scraps.push_back(scrap);
    return this;
}

FWDragScrap* FWDragItem::FindScrap(uint32_t type) const {
    for (FWDragScrap* scrap : scraps)
        if (scrap->GetType() == type) return scrap;
    return nullptr;
}

void FWDragItem::SetImage(const ImageBuffer* picture) {
    delete image;
    image = picture ? IB_Duplicate(*picture, 1) : nullptr;
}

int32_t FW_StartDrag(const FWEvent&, FWAppWindow*, FWDragItem*) { return 0; }

void FW_RegisterDropTarget(FWDragReceiver* receiver, HWND window, const FWRect& bounds) {
    for (DropArea& area : DropAreas())
        if (area.receiver == receiver) {
            area.window = window;
            area.bounds = bounds;
            return;
        }
    DropAreas().push_back(DropArea{window, bounds, receiver});
}

void FW_UnregisterDropTarget(FWDragReceiver* receiver) {
    std::erase_if(DropAreas(), [receiver](const DropArea& area) { return area.receiver == receiver; });
}

FWDragReceiver* FW_FindDropTarget(HWND window, FWPoint point) {
    for (const DropArea& area : DropAreas())
        if (area.window == window && area.bounds.Contains(point)) return area.receiver;
    return nullptr;
}

bool FW_HasDropTargets(HWND window) {
    return std::any_of(DropAreas().begin(), DropAreas().end(), [window](const DropArea& a) { return a.window == window; });
}

void FW_StartDragSupport() {}
void FW_StopDragSupport() {}
