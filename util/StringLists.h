// Strings of 'STR#' resources, the program's growable string list, and the error-message tables.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/util/FWString.h"
#include "util/CountedStrings.h"

// String n (from 1) of 'STR#' id, length byte included; empty when the resource is missing, n is out
// of range or the resource is cut short before that string.
void MacRes_GetPascalString(PStr* destination, int16_t id, int32_t n);
void MacRes_GetString(FWString& string, int16_t id, int32_t n);
int32_t MacRes_CountStrings(int16_t id);   // 0 when missing

// User-visible strings by number: n >= 1 string n of the resource part (resource strings first,
// strings appended at run time after them), n <= -1 added slot -n.
class StringList {
public:
    StringList();                       // empty
    explicit StringList(int16_t id);    // from 'STR#' id; empty when missing
    ~StringList();
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    // Nothing for 0 or a number that names no string.
    void GetString(int32_t n, FWString& string) const;
    // The empty string for a number that names no string.
    void GetPascalString(int32_t n, PStr* destination) const;
    // Number of the first resource-part string with the same text, or of the text newly appended.
    int32_t FindOrAddString(const FWString& string);
    int32_t FindOrAddPascal(const PStr* text);
    // Puts the text into the first free added slot (or a new one) and returns its number k >= 1;
    // callers refer to it as -k.
    int32_t AddString(const FWString& string);
    int32_t AddPascal(const PStr* text);
    void SetAddedString(int32_t n, const FWString& string);   // slot |n|; nothing when missing
    void SetAddedPascal(int32_t n, const PStr* text);
    void ReleaseAdded(int32_t n);   // the text stays until the slot is reused

    int32_t CountResourcePart() const { return static_cast<int32_t>(offsets.size()); }

private:
    const PStr* ResourceString(int32_t n) const;   // null when n names no string
    std::vector<uint8_t> bytes;       // packed counted strings, without the resource's count
    std::vector<int32_t> offsets;     // string n starts at offsets[n - 1]
    std::vector<FWStr<255>> added;
    std::vector<uint8_t> used;        // 1 in use, 0 free, one per added slot
};

// The program's one string list, built at start-up from 'STR#' 26000 and released at exit.
// Process-wide, user-interface thread only. Opening again replaces the list.
void StringList_OpenShared(int16_t id = 26000);
StringList* StringList_Shared();   // null while none is open
void StringList_CloseShared();

// Error-message tables from 'MERU', 'MERR' and 'MERC' id 128. Process-wide, not thread-safe.
void ErrMsg_LoadTables();    // failures are swallowed; what was read before a failure is kept
void ErrMsg_ClearTables();   // also clears the template
bool ErrMsg_FindExact(FWString& string, int32_t number);
bool ErrMsg_FindRange(FWString& string, int32_t number);
bool ErrMsg_FormatTemplate(FWString& string, int32_t number);
// Exact table, then ranges, then the template; the string is left as it was when none applies.
void ErrMsg_GetMessage(FWString& string, int32_t number);
