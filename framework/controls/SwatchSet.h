// Swatch sets (a name and an ordered list of RGB colours) and the swatch list that owns them.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>
#include <vector>

struct SwatchColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const SwatchColor&) const = default;
};

class CSwatchSet {
public:
    // A set holds at most this many colours: its count is a 16-bit number.
    static constexpr int32_t kMaxColors = 32767;

    CSwatchSet() = default;
    // n black colours; the name is copied when given.
    CSwatchSet(int16_t n, const FWString* name);

    // Appends black colours up to n or drops the colours from index n on; a negative n empties the set.
    void SetCount(int16_t n);
    int32_t GetCount() const { return int32_t(colors.size()); }

    FWStr<31> name;
    std::vector<SwatchColor> colors;
};

// The ordered sets the swatch code keeps; it owns them.
class CSwatchList {
public:
    CSwatchList() = default;
    // Deletes every set it still holds.
    virtual ~CSwatchList();
    CSwatchList(const CSwatchList&) = delete;
    CSwatchList& operator=(const CSwatchList&) = delete;

    int32_t GetCount() const { return int32_t(sets.size()); }
    // The first set with exactly that name (case-sensitive), or null.
    CSwatchSet* FindByName(const FWString& name) const;
    // Null when the index is not below the count.
    CSwatchSet* GetAt(uint32_t index) const;
    // The position of that very set, or -1.
    int32_t IndexOf(const CSwatchSet* set) const;
    // The list takes the set over.
    void Append(CSwatchSet* set);
    // The set leaves the list undeleted: the caller takes it over. An index at or past the end does nothing.
    void RemoveAt(uint32_t index);
    // Deletes every set.
    void Clear();

private:
    std::vector<CSwatchSet*> sets;   // owned
};
