// Strings of 'STR#' resources, the program's growable string list, and the error-message tables.
#include "util/StringLists.h"

#include <cstring>

#include "util/ResourceData.h"

namespace {

constexpr uint32_t kStrList = FourCC("STR#");

// The string n (from 1) of a 'STR#' resource, or null when it is not wholly inside the data.
const uint8_t* NthString(const ResourceBytes& r, int32_t n) {
    if (!r.data || r.size < 2 || n < 1) return nullptr;
    const int32_t count = (r.data[0] << 8) | r.data[1];
    if (n > count) return nullptr;
    size_t at = 2;
    for (int32_t i = 1; i < n; ++i) {
        if (at >= r.size) return nullptr;
        at += 1 + size_t(r.data[at]);
    }
    if (at >= r.size || at + 1 + r.data[at] > r.size) return nullptr;
    return r.data + at;
}

}  // namespace

void MacRes_GetPascalString(PStr* destination, int16_t id, int32_t n) {
    if (!destination) return;
    destination[0] = 0;
    if (const uint8_t* s = NthString(Rsrc_FindBytes(kStrList, id), n)) std::memcpy(destination, s, size_t(s[0]) + 1);
}

void MacRes_GetString(FWString& string, int16_t id, int32_t n) {
    PStr p[256];
    MacRes_GetPascalString(p, id, n);
    Str_PascalToString(p, string);
}

int32_t MacRes_CountStrings(int16_t id) {
    const ResourceBytes r = Rsrc_FindBytes(kStrList, id);
    if (!r.data || r.size < 2) return 0;
    return (r.data[0] << 8) | r.data[1];
}

// ---- StringList ------------------------------------------------------------------------------------

StringList::StringList() = default;

StringList::StringList(int16_t id) {
    ResourceData resource(kStrList, id);
    if (!resource.GetData() || resource.GetLength() <= 2) return;
    bytes.assign(resource.GetData() + 2, resource.GetData() + resource.GetLength());
    // Every whole string up to the end of the data counts; the count word is not used.
    size_t at = 0;
    while (at < bytes.size() && at + 1 + bytes[at] <= bytes.size()) {
        offsets.push_back(static_cast<int32_t>(at));
        at += 1 + size_t(bytes[at]);
    }
    bytes.resize(at);   // a string cut short at the end is dropped
}

StringList::~StringList() = default;

const PStr* StringList::ResourceString(int32_t n) const {
    if (n < 1 || n > CountResourcePart()) return nullptr;
    const size_t at = size_t(offsets[n - 1]);
    if (at >= bytes.size() || at + 1 + bytes[at] > bytes.size()) return nullptr;
    return bytes.data() + at;
}

void StringList::GetString(int32_t n, FWString& string) const {
    if (n >= 1) {
        if (const PStr* s = ResourceString(n)) Str_PascalToString(s, string);
    } else if (n <= -1 && int64_t(-int64_t(n)) <= int64_t(added.size())) {
        string.AssignString(added[size_t(-int64_t(n)) - 1]);
    }
}

void StringList::GetPascalString(int32_t n, PStr* destination) const {
    if (!destination) return;
    destination[0] = 0;
    if (n >= 1) {
        if (const PStr* s = ResourceString(n)) Str_CopyPascal(s, destination);
    } else if (n <= -1 && int64_t(-int64_t(n)) <= int64_t(added.size())) {
        Str_StringToPascal(added[size_t(-int64_t(n)) - 1], destination, 255);
    }
}

int32_t StringList::FindOrAddString(const FWString& string) {
    PStr p[256];
    Str_StringToPascal(string, p, 255);
    return FindOrAddPascal(p);
}

int32_t StringList::FindOrAddPascal(const PStr* text) {
    PStr p[256];
    Str_CopyPascal(text, p);
    for (int32_t n = 1; n <= CountResourcePart(); ++n)
        if (Str_EqualPascal(ResourceString(n), p)) return n;
    offsets.push_back(static_cast<int32_t>(bytes.size()));
    bytes.insert(bytes.end(), p, p + 1 + p[0]);
    return CountResourcePart();
}

int32_t StringList::AddString(const FWString& string) {
    for (size_t k = 0; k < used.size(); ++k) {
        if (!used[k]) {
            used[k] = 1;
            added[k].AssignString(string);
            return static_cast<int32_t>(k + 1);
        }
    }
    added.emplace_back(string);
    used.push_back(1);
    return static_cast<int32_t>(added.size());
}

int32_t StringList::AddPascal(const PStr* text) {
    FWStr<255> s;
    Str_PascalToString(text, s);
    return AddString(s);
}

void StringList::SetAddedString(int32_t n, const FWString& string) {
    const int64_t k = n < 0 ? -int64_t(n) : n;
    if (k >= 1 && k <= int64_t(added.size())) added[size_t(k - 1)].AssignString(string);
}

void StringList::SetAddedPascal(int32_t n, const PStr* text) {
    FWStr<255> s;
    Str_PascalToString(text, s);
    SetAddedString(n, s);
}

void StringList::ReleaseAdded(int32_t n) {
    const int64_t k = n < 0 ? -int64_t(n) : n;
    if (k >= 1 && k <= int64_t(used.size())) used[size_t(k - 1)] = 0;
}

namespace {
StringList* gSharedList = nullptr;   // process-wide, not thread-safe
}

void StringList_OpenShared(int16_t id) {
    StringList* list = new StringList(id);
    delete gSharedList;
    gSharedList = list;
}

StringList* StringList_Shared() { return gSharedList; }

void StringList_CloseShared() {
    delete gSharedList;
    gSharedList = nullptr;
}

// ---- Error-message tables ---------------------------------------------------------------------------

namespace {

struct RangeMessage {
    int32_t lowest, highest;
    FWStr<63> text;
};
struct ExactMessage {
    int32_t number;
    FWStr<63> text;
};

// Process-wide tables, built once at start-up; not thread-safe.
FWStr<63> gTemplate;
std::vector<RangeMessage> gRanges;
std::vector<ExactMessage> gExact;

int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// A 64-byte counted-string field: at most 63 characters, so a damaged length byte cannot reach
// past the field.
void ReadMessageField(const uint8_t* field, FWString& text) {
    const uint32_t n = field[0] > 63 ? 63 : field[0];
    text.Assign(reinterpret_cast<const char*>(field + 1), n);
}

// Reads count records of recordBytes after a 4-byte count, stopping at the first record cut short.
template <typename Record>
void ReadTable(uint32_t type, size_t recordBytes, std::vector<Record>& table, void (*read)(const uint8_t*, Record&)) {
    const ResourceBytes r = Rsrc_FindBytes(type, 128);
    if (!r.data || r.size < 4) return;
    const int32_t count = ReadInt32(r.data);
    size_t at = 4;
    for (int32_t i = 0; i < count && at + recordBytes <= r.size; ++i, at += recordBytes) {
        table.emplace_back();
        read(r.data + at, table.back());
    }
}

}  // namespace

void ErrMsg_LoadTables() {
    ErrMsg_ClearTables();
    if (const ResourceBytes r = Rsrc_FindBytes(FourCC("MERU"), 128); r.data && r.size > 0) {
        uint32_t n = r.data[0];
        if (n > 63) n = 63;
        if (n > r.size - 1) n = static_cast<uint32_t>(r.size - 1);
        gTemplate.Assign(reinterpret_cast<const char*>(r.data + 1), n);
    }
    // A missing range table leaves both tables empty: the exact table is read only after it.
    if (!Rsrc_FindBytes(FourCC("MERR"), 128).data) return;
    ReadTable<RangeMessage>(FourCC("MERR"), 72, gRanges, [](const uint8_t* p, RangeMessage& m) {
        m.lowest = ReadInt32(p);
        m.highest = ReadInt32(p + 4);
        ReadMessageField(p + 8, m.text);
    });
    ReadTable<ExactMessage>(FourCC("MERC"), 68, gExact, [](const uint8_t* p, ExactMessage& m) {
        m.number = ReadInt32(p);
        ReadMessageField(p + 4, m.text);
    });
}

void ErrMsg_ClearTables() {
    gTemplate.SetLength(0);
    gRanges.clear();
    gExact.clear();
}

bool ErrMsg_FindExact(FWString& string, int32_t number) {
    for (const ExactMessage& m : gExact) {
        if (m.number == number) {
            string.AssignString(m.text);
            return true;
        }
    }
    return false;
}

bool ErrMsg_FindRange(FWString& string, int32_t number) {
    for (const RangeMessage& m : gRanges) {
        if (m.lowest <= number && number <= m.highest) {
            string.AssignString(m.text);
            return true;
        }
    }
    return false;
}

bool ErrMsg_FormatTemplate(FWString& string, int32_t number) {
    if (gTemplate.IsEmpty()) return false;
    string.AssignString(gTemplate);
    FWStr<15> digits;
    digits.SetInteger(number);
    Str_ReplaceParam(string, digits, 0);
    return true;
}

void ErrMsg_GetMessage(FWString& string, int32_t number) {
    if (ErrMsg_FindExact(string, number)) return;
    if (ErrMsg_FindRange(string, number)) return;
    ErrMsg_FormatTemplate(string, number);
}
