// Full path texts that know their separator, and the small questions file handling asks of them.
#include "framework/util/FWFilePath.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

FWFilePath::FWFilePath(const char* text) : FWDynamicString(text) {}

FWFilePath::FWFilePath(const FWString& text) : FWDynamicString(text) {}

FWFilePath::FWFilePath(const FWFilePath& other) : FWDynamicString(other), separator(other.separator) {}

FWFilePath& FWFilePath::operator=(const FWFilePath& other) {
    if (this != &other) {
        AssignString(other);
        separator = other.separator;
    }
    return *this;
}

void FWFilePath::Assign(const FWString& text) {
    if (&text != this) AssignString(text);
}

void FWFilePath::AssignCString(const char* text) {
    if (text) FWString::AssignCString(text);
}

int32_t FWFilePath::LastSeparator() const {
    for (int32_t i = static_cast<int32_t>(length) - 1; i >= 0; --i)
        if (text[i] == separator) return i;
    return -1;
}

void FWFilePath::GetName(FWString& destination) const {
    int32_t last = LastSeparator();
    if (last < 0) {
        destination.SetLength(0);
        return;
    }
    destination.Assign(text + last + 1, length - static_cast<uint32_t>(last) - 1);
}

void FWFilePath::RemoveLastComponent() {
    int32_t last = LastSeparator();
    SetLength(last < 0 ? 0 : static_cast<uint32_t>(last));
}

void FWFilePath::AppendComponent(const char* component) {
    if (!component) return;
    bool endsWith = length > 0 && text[length - 1] == separator;
    bool startsWith = component[0] == separator;
    if (endsWith && startsWith) {
        AppendCString(component + 1);
    } else if (!endsWith && !startsWith) {
        AppendChar(separator);
        AppendCString(component);
    } else {
        AppendCString(component);
    }
}

void FWFilePath::SetName(const FWString& name) {
    if (LastSeparator() >= 0) {
        FWDynamicString copy(name);   // the name may be this very path
        RemoveLastComponent();
        AppendComponent(copy.GetText());
    } else {
        Assign(name);
    }
}

bool FWFilePath::ReplaceName(const char* name) {
    if (!name) return false;
    FWDynamicString copy(name);
    RemoveLastComponent();
    AppendComponent(copy.GetText());
    return true;
}

void FWFilePath::ChangeSeparator(char c) {
    for (uint32_t i = 0; i < length; ++i)
        if (text[i] == separator) text[i] = c;
    separator = c;
}

void FWFilePath::AdoptSeparator(char c) {
    for (uint32_t i = 0; i < length; ++i)
        if (text[i] == c) text[i] = separator;
}

namespace {

bool StatMode(const FWFilePath& path, mode_t& mode) {
    if (path.IsEmpty()) return false;
    struct stat info;
    if (stat(path.GetText(), &info) != 0) return false;
    mode = info.st_mode;
    return true;
}

}  // namespace

bool FWFilePath::Exists() const {
    mode_t mode;
    return StatMode(*this, mode);
}

bool FWFilePath::IsFile() const {
    mode_t mode;
    return StatMode(*this, mode) && S_ISREG(mode);
}

bool FWFilePath::IsDirectory() const {
    mode_t mode;
    return StatMode(*this, mode) && S_ISDIR(mode);
}

bool FWFilePath::Remove() const {
    if (IsEmpty()) return false;
    return std::remove(GetText()) == 0;
}

bool FWFilePath::MakeDirectory() const {
    if (IsEmpty()) return false;
    return mkdir(GetText(), 0777) == 0;
}
