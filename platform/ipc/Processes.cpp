// Process enumeration over /proc.
#include "platform/ipc/Processes.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ipc {
namespace {

// The state letter of /proc/<pid>/stat (after the parenthesised name, which may hold blanks), 0 when unread.
char ProcessState(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return 0;
    return text[close + 2];
}

std::string ProgramPath(const std::string& pid) {
    char path[4096] = {};
    const std::string link = "/proc/" + pid + "/exe";
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    std::string result(path, n > 0 ? size_t(n) : 0);
    // A program file replaced or removed while it runs still names its old path.
    const std::string deleted = " (deleted)";
    if (result.size() > deleted.size() && result.compare(result.size() - deleted.size(), deleted.size(), deleted) == 0)
        result.resize(result.size() - deleted.size());
    return result;
}

std::string BaseName(const std::string& path) {
    std::string base = path;
    const size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base = base.substr(0, dot);
    return base;
}

}  // namespace

bool ForEachProcess(const std::function<bool(uint32_t, const std::string&)>& visit) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return false;
    const uid_t me = getuid();
    while (dirent* entry = readdir(proc)) {
        const char* name = entry->d_name;
        if (*name == 0 || std::strspn(name, "0123456789") != std::strlen(name)) continue;
        struct stat info;
        if (stat((std::string("/proc/") + name).c_str(), &info) != 0 || info.st_uid != me) continue;
        const char state = ProcessState(name);
        if (state == 0 || state == 'Z' || state == 'X') continue;
        if (!visit(uint32_t(std::strtoul(name, nullptr, 10)), ProgramPath(name))) break;
    }
    closedir(proc);
    return true;
}

bool IsProgramRunning(const std::string& name) {
    bool found = false;
    ForEachProcess([&](uint32_t, const std::string& path) {
        found = !path.empty() && BaseName(path) == name;
        return !found;
    });
    return found;
}

bool IsProgramFileRunning(const std::string& file) {
    bool found = false;
    ForEachProcess([&](uint32_t, const std::string& path) {
        found = path == file;
        return !found;
    });
    return found;
}

bool IsProcessAlive(uint32_t processId) {
    const char state = ProcessState(std::to_string(processId));
    return state != 0 && state != 'Z' && state != 'X';
}

}  // namespace ipc
