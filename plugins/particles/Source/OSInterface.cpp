#include "plugins/particles/Source/OSInterface.h"

#include "plugins/particles/Source/HostBinding.h"
#include "plugins/particles/Source/PlugInError.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

namespace spindrel {

namespace {

constexpr const char* kSource = "Source\\OSInterface";
#define OS_ERROR(n) RecordError((n), kSource, __LINE__)

uint32_t gSeed = 23453241u;
uint32_t gClockStart = 0;
bool gClockStarted = false;
char gScratchInteger[256];
char gScratchReal[256];
std::string gLastShellRequest;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// --- Numbers and text ---------------------------------------------------------------------------------------------

int32_t OSInterface_c::TrimZeros(char text[256]) {
    int32_t n = int32_t(std::strlen(text));
    const char* point = std::strchr(text, '.');
    if (point != nullptr) {
        int32_t i = int32_t(point - text);
        for (int32_t j = n - 1; j >= i + 2; --j) {
            if (text[j] != '0' && text[j] != '.') break;
            text[j] = '\0';
        }
    }
    n = int32_t(std::strlen(text));
    if (n == 2 && text[0] == '-' && text[1] == '0') {
        text[0] = '0';
        text[1] = '\0';
        n = 1;
    }
    return n;
}

int32_t OSInterface_c::FormatNumber(double value, int32_t size, char* buffer, int16_t precision) {
    if (precision < 0) precision = 0;
    // Large enough for any double in fixed notation; only texts that fit the work size are accepted.
    char text[512];
    std::snprintf(text, sizeof text, "%1.*f", int(precision), value);
    if (std::strlen(text) > 255) return OS_ERROR(-1);
    char work[256];
    std::memcpy(work, text, std::strlen(text) + 1);
    int32_t n = TrimZeros(work);
    if (buffer == nullptr || n > size - 1) return OS_ERROR(-1);
    std::memcpy(buffer, work, size_t(n) + 1);
    return 0;
}

int32_t OSInterface_c::IntegerToText(char* buffer, int32_t size, int32_t value) {
    char text[32];
    int n = std::snprintf(text, sizeof text, "%d", int(value));
    if (n <= 0 || buffer == nullptr || n > size - 1) return OS_ERROR(-1);
    std::memcpy(buffer, text, size_t(n) + 1);
    return 0;
}

int32_t OSInterface_c::ParseReal(double* out, const char* text) {
    if (out == nullptr || text == nullptr) return OS_ERROR(-8);
    size_t n = std::strlen(text);
    if (n == 0) {
        *out = 0.0;
        return 0;
    }
    if (n >= 256) return OS_ERROR(-1);
    char work[256];
    std::memcpy(work, text, n + 1);
    TrimZeros(work);
    if (!std::isfinite(*out)) *out = 0.0;
    double value = 0.0;
    if (std::sscanf(work, "%lf", &value) == 1) *out = std::isfinite(value) ? value : 0.0;
    return 0;
}

int32_t OSInterface_c::ParseInteger(int32_t* out, const char* text) {
    if (out == nullptr || text == nullptr) return OS_ERROR(-8);
    size_t n = std::strlen(text);
    if (n >= 256) return OS_ERROR(-1);
    if (n == 0) {
        *out = 0;
        return 0;
    }
    long long value = 0;
    if (std::sscanf(text, "%lld", &value) == 1) {
        if (value > INT32_MAX) value = INT32_MAX;
        if (value < INT32_MIN) value = INT32_MIN;
        *out = int32_t(value);
    }
    return 0;
}

int32_t OSInterface_c::TextLength(int32_t* count, const char* text) {
    if (text == nullptr || count == nullptr) return OS_ERROR(-1);
    *count = int32_t(std::strlen(text));
    return 0;
}

void OSInterface_c::CopyText(char* destination, const char* source, int32_t count, int32_t terminate) {
    if (destination == nullptr || count <= 0) return;
    bool ended = source == nullptr;
    for (int32_t i = 0; i < count; ++i) {
        char c = ended ? '\0' : source[i];
        if (c == '\0') ended = true;
        destination[i] = c;
    }
    if (terminate) destination[count - 1] = '\0';
}

void OSInterface_c::AppendText(char* destination, const char* source, int32_t limit) {
    if (destination == nullptr || limit < 0) return;
    size_t have = std::strlen(destination);
    if (have > size_t(limit)) have = size_t(limit);
    size_t add = source ? std::strlen(source) : 0;
    if (have + add > size_t(limit)) add = size_t(limit) - have;
    if (add > 0) std::memmove(destination + have, source, add);
    destination[have + add] = '\0';
}

int32_t OSInterface_c::CompareText(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return int32_t(*x) - int32_t(*y);
}

void OSInterface_c::ClampReal(double low, double high, double* value) {
    if (*value < low)
        *value = low;
    else if (*value > high)
        *value = high;
}

void OSInterface_c::ClampInteger(int32_t low, int32_t high, int32_t* value) {
    if (*value < low)
        *value = low;
    else if (*value > high)
        *value = high;
}

int32_t OSInterface_c::IsFinite(double value) { return std::isfinite(value) ? 1 : 0; }

int32_t OSInterface_c::SignalInvalidInput(int32_t) { return 0; }

// --- Edit texts -------------------------------------------------------------------------------------------------

int32_t OSInterface_c::SetEditText(OV_Dialog dialog, int32_t id, const char* text) {
    OV_Control control = dialog ? host::OV_FindControlByID(dialog, id) : nullptr;
    if (control != nullptr) host::OV_SetEditTextString(control, text ? text : "");
    return 0;
}

int32_t OSInterface_c::GetEditText(char* buffer, int32_t size, OV_Dialog dialog, int32_t id, int32_t* changed) {
    OV_Control control = dialog ? host::OV_FindControlByID(dialog, id) : nullptr;
    if (control == nullptr || buffer == nullptr) return OS_ERROR(-1);
    int needed = host::OV_GetEditTextStringSize(control);
    if (needed < 1 || needed > 256 || needed > size - 1) return OS_ERROR(-1);
    char text[256];
    int got = sizeof text;
    host::OV_GetEditTextString(control, text, &got);
    text[sizeof text - 1] = '\0';
    if (changed) *changed = CompareText(buffer, text) != 0 ? 1 : 0;
    CopyText(buffer, text, size, 1);
    return 0;
}

int32_t OSInterface_c::SetEditTextReal(OV_Dialog dialog, int32_t id, double value) {
    if (dialog == nullptr) return OS_ERROR(-8);
    char text[256];
    int32_t result = FormatNumber(value, sizeof text, text, 4);
    if (result != 0) return result;
    return SetEditText(dialog, id, text);
}

int32_t OSInterface_c::SetEditTextInteger(OV_Dialog dialog, int32_t id, int32_t value, int32_t blankZero) {
    if (dialog == nullptr) return OS_ERROR(-8);
    char text[256] = "";
    int32_t result = 0;
    if (!(value == 0 && blankZero == 1)) result = IntegerToText(text, sizeof text, value);
    if (result == 0) result = SetEditText(dialog, id, text);
    return OS_ERROR(result);
}

int32_t OSInterface_c::GetEditTextInteger(int32_t* out, OV_Dialog dialog, int32_t id, int32_t* changed) {
    if (dialog == nullptr || out == nullptr) return OS_ERROR(-8);
    char text[256] = "";
    int32_t result = GetEditText(text, sizeof text, dialog, id, nullptr);
    int32_t old = *out;
    if (result == 0) result = ParseInteger(out, text);
    if (changed) *changed = *out != old ? 1 : 0;
    return OS_ERROR(result);
}

int32_t OSInterface_c::GetEditTextReal(double* out, OV_Dialog dialog, int32_t id) {
    if (dialog == nullptr || out == nullptr) return OS_ERROR(-8);
    char text[256] = "";
    int32_t result = GetEditText(text, sizeof text, dialog, id, nullptr);
    if (result == 0) result = ParseReal(out, text);
    return OS_ERROR(result);
}

// --- Input checks -----------------------------------------------------------------------------------------------

int32_t OSInterface_c::ValidateText(const char* text, int32_t mode, int32_t maxLength, double low, double high) {
    if (text == nullptr) return OS_ERROR(-1);
    size_t n = std::strlen(text);
    if (mode == 4) {
        if (std::strcmp(text, "-") == 0 && low < -0.5) return 0;
        if (std::strcmp(text, "+") == 0 && high > 0.5) return 0;
    } else if (mode == 5) {
        if (std::strcmp(text, "-") == 0 && low == 0.0) return OS_ERROR(-1);
        if (std::strcmp(text, "-") == 0 && low < 0.0) return 0;
        if (std::strcmp(text, "+") == 0 && high > 0.0) return 0;
        if (std::strcmp(text, ".") == 0) return 0;
        if (std::strcmp(text, "-.") == 0 && low != 0.0) return 0;
        if (std::strcmp(text, "+.") == 0) return 0;
    }
    if (n > size_t(maxLength)) return OS_ERROR(-1);

    double value = 0.0;
    if (mode == 4) {
        int32_t v = 0;
        if (ParseInteger(&v, text) != 0) return OS_ERROR(-1);
        value = v;
    } else if (mode == 5) {
        if (ParseReal(&value, text) != 0) return OS_ERROR(-1);
    }
    bool seenPoint = false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        bool ok = false;
        switch (mode) {
            case 0: ok = IsDigit(c); break;
            case 1: ok = IsLetter(c); break;
            case 2: ok = IsDigit(c) || IsLetter(c); break;
            case 3: ok = IsDigit(c) || IsLetter(c) || c == '_' || c == '.' || c == ' '; break;
            case 4:
                ok = IsDigit(c) || (c == '-' && i == 0 && low < -0.5) || (c == '+' && i == 0 && high > 0.5);
                ok = ok && low <= value && value <= high;
                break;
            case 5:
                ok = IsDigit(c) || (c == '-' && i == 0 && low != 0.0) || (c == '+' && i == 0) ||
                     (c == '.' && !seenPoint);
                if (c == '.') seenPoint = true;
                ok = ok && low <= value && value <= high;
                break;
            default: ok = false; break;
        }
        if (!ok) {
            SignalInvalidInput(c);
            return OS_ERROR(-1);
        }
    }
    return OS_ERROR(0);
}

int32_t OSInterface_c::CheckRealText(const char* text, double low, double high) {
    if (text == nullptr || *text == '\0') return 1;
    return ValidateText(text, 5, 20, low, high) == 0 ? 1 : 0;
}

int32_t OSInterface_c::CheckIntegerText(const char* text, int32_t low, int32_t high) {
    if (text == nullptr || *text == '\0') return 1;
    return ValidateText(text, 4, 16, low, high) == 0 ? 1 : 0;
}

int32_t OSInterface_c::CheckIntegerAgainstField(OV_Dialog dialog, const char* text, int32_t low, int32_t fieldId) {
    if (text == nullptr || *text == '\0') return 1;
    int32_t high = 0;
    GetEditTextInteger(&high, dialog, fieldId, nullptr);
    return ValidateText(text, 4, 16, low, high) == 0 ? 1 : 0;
}

int32_t OSInterface_c::CheckRealAgainstField(OV_Dialog dialog, const char* text, double low, int32_t fieldId) {
    if (text == nullptr || *text == '\0') return 1;
    double high = 0.0;
    GetEditTextReal(&high, dialog, fieldId);
    return ValidateText(text, 5, 20, low, high) == 0 ? 1 : 0;
}

int32_t OSInterface_c::CheckIntegerPushField(OV_Dialog dialog, const char* text, int32_t low, int32_t high,
                                             int32_t fieldId) {
    if (text == nullptr || *text == '\0') return 1;
    if (ValidateText(text, 4, 16, low, high) != 0) return 0;
    CopyText(gScratchInteger, text, sizeof gScratchInteger, 1);
    char other[256] = "";
    if (GetEditText(other, sizeof other, dialog, fieldId, nullptr) == 0 && other[0] != '\0') {
        int32_t mine = 0, theirs = 0;
        ParseInteger(&mine, text);
        ParseInteger(&theirs, other);
        if (theirs > mine) SetEditText(dialog, fieldId, text);
    }
    return 1;
}

int32_t OSInterface_c::CheckRealPushField(OV_Dialog dialog, const char* text, double low, double high,
                                          int32_t fieldId) {
    if (text == nullptr || *text == '\0') return 1;
    if (ValidateText(text, 5, 20, low, high) != 0) return 0;
    CopyText(gScratchReal, text, sizeof gScratchReal, 1);
    char other[256] = "";
    if (GetEditText(other, sizeof other, dialog, fieldId, nullptr) == 0 && other[0] != '\0') {
        double mine = 0.0, theirs = 0.0;
        ParseReal(&mine, text);
        ParseReal(&theirs, other);
        if (mine < theirs) SetEditText(dialog, fieldId, text);
    }
    return 1;
}

// --- Random numbers, time, versions ------------------------------------------------------------------------------

double OSInterface_c::NextRandom() {
    gSeed = (gSeed * 214013u + 2531011u) % 214783647u;
    return gSeed / 214783647.0;
}

int32_t OSInterface_c::SeedRandom(uint32_t value) {
    gSeed = value;
    NextRandom();
    NextRandom();
    return 0;
}

uint32_t OSInterface_c::MillisecondCount() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

uint32_t OSInterface_c::ElapsedMilliseconds() {
    uint32_t now = MillisecondCount();
    if (!gClockStarted) {
        gClockStart = now;
        gClockStarted = true;
    }
    return now - gClockStart;   // modulo 2^32, so a wrap of the count does not matter
}

int64_t OSInterface_c::CurrentTime() { return int64_t(std::time(nullptr)); }

int32_t OSInterface_c::GetPlugInVersion(int32_t) { return 0x02010000; }

int32_t OSInterface_c::GetPlugInBuildVersion(int32_t) { return 0x02010003; }

int32_t OSInterface_c::OpenWithShell(const char* path) {
    if (path == nullptr || *path == '\0') return 2;
    gLastShellRequest = path;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) return 33;
    char program[] = "xdg-open";
    std::string argument = path;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return 2;
    // xdg-open hands the path to the desktop and returns at once; reap it so no zombie stays behind.
    int status = 0;
    waitpid(pid, &status, 0);
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? 33 : 2;
}

const std::string& OSInterface_c::LastShellRequest() { return gLastShellRequest; }

}  // namespace spindrel
