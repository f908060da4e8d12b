// ENTITY_LIST: an ordered set of entities, each once, walkable while it grows.
#pragma once

#include "platform/kernel/KernelValues.h"

#include <unordered_map>
#include <vector>

class ENTITY;

class ENTITY_LIST {
public:
    ENTITY_LIST() = default;
    ENTITY_LIST(const ENTITY_LIST&) = default;
    ENTITY_LIST& operator=(const ENTITY_LIST&) = default;

    // Appends e unless it is already there (or null); answers its index either way (-1 for null).
    int add(ENTITY* e, logical check = TRUE);
    void add(const ENTITY_LIST& other);
    // Removes e; later entries move up one place, and a walk in progress goes on with the next entry.
    void remove(ENTITY* e);
    int lookup(const ENTITY* e) const;  // index or -1
    int count() const { return static_cast<int>(items_.size()); }
    int iteration_count() const { return count(); }
    void clear();
    ENTITY* operator[](int i) const;  // null past the end
    ENTITY* first();                  // starts a walk
    void init() { cursor_ = 0; }
    ENTITY* next();                   // next entry of the walk, reaching entries added during it; null at the end

private:
    std::vector<ENTITY*> items_;
    std::unordered_map<const ENTITY*, int> index_;
    int cursor_ = 0;
};
