// Swatch sets and the swatch list.
#include "framework/controls/SwatchSet.h"

#include <cstddef>

CSwatchSet::CSwatchSet(int16_t n, const FWString* newName) {
    SetCount(n);
    if (newName) name.AssignString(*newName);
}

void CSwatchSet::SetCount(int16_t n) { colors.resize(n > 0 ? std::size_t(n) : 0); }

CSwatchList::~CSwatchList() { Clear(); }

void CSwatchList::Clear() {
    for (CSwatchSet* set : sets) delete set;
    sets.clear();
}

CSwatchSet* CSwatchList::FindByName(const FWString& name) const {
    for (CSwatchSet* set : sets)
        if (set->name.IsEqual(name)) return set;
    return nullptr;
}

CSwatchSet* CSwatchList::GetAt(uint32_t index) const { return index < sets.size() ? sets[index] : nullptr; }

int32_t CSwatchList::IndexOf(const CSwatchSet* set) const {
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i] == set) return int32_t(i);
    return -1;
}

void CSwatchList::Append(CSwatchSet* set) { sets.push_back(set); }

void CSwatchList::RemoveAt(uint32_t index) {
    if (index < sets.size()) sets.erase(sets.begin() + index);
}
