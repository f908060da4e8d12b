// Full path texts that know their separator, and the small questions file handling asks of them.
#pragma once

#include "framework/util/FWString.h"

// Paths are host paths: '/' is the separator of every path made by a constructor. A stored path that
// used another separator is brought to this one by AdoptSeparator.
inline constexpr char kFWPathSeparator = '/';

class FWFilePath : public FWDynamicString {
public:
    FWFilePath(const char* text = nullptr);   // null gives the empty path
    FWFilePath(const FWString& text);
    FWFilePath(const FWFilePath& other);
    FWFilePath& operator=(const FWFilePath& other);

    using FWString::Assign;
    void Assign(const FWString& text);          // the separator stays
    void AssignCString(const char* text);       // null leaves the path unchanged

    char GetSeparator() const { return separator; }

    // The characters after the last separator; empty when there is none (a fixed destination cuts).
    void GetName(FWString& destination) const;
    // Removes everything from the last separator on; without one the path becomes empty.
    void RemoveLastComponent();
    // Appends with exactly one separator at the seam.
    void AppendComponent(const char* component);
    void SetName(const FWString& name);
    bool ReplaceName(const char* name);         // null: false, nothing changes

    // Every current separator in the text becomes c, and c becomes the separator.
    void ChangeSeparator(char c);
    // Every c in the text becomes the current separator, which stays, so text and separator agree.
    void AdoptSeparator(char c);

    bool Exists() const;        // false for the empty path, without asking the file system
    bool IsFile() const;
    bool IsDirectory() const;
    bool Remove() const;        // deletes a file; false for the empty path or on failure
    bool MakeDirectory() const; // the parent must exist

private:
    int32_t LastSeparator() const;   // -1 when there is none

    char separator = kFWPathSeparator;
};
