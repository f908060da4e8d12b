// ENTITY_LIST: an ordered set of entities.
#include "platform/kernel/EntityList.h"

int ENTITY_LIST::add(ENTITY* e, logical check) {
    if (!e) return -1;
    if (check) {
        auto it = index_.find(e);
        if (it != index_.end()) return it->second;
    }
    items_.push_back(e);
    index_.emplace(e, count() - 1);
    return count() - 1;
}

void ENTITY_LIST::add(const ENTITY_LIST& other) {
    for (ENTITY* e : other.items_) add(e);
}

void ENTITY_LIST::remove(ENTITY* e) {
    auto it = index_.find(e);
    if (it == index_.end()) return;
    const int at = it->second;
    items_.erase(items_.begin() + at);
    index_.erase(it);
    for (int i = at; i < count(); ++i) index_[items_[i]] = i;
    if (at < cursor_) --cursor_;
}

int ENTITY_LIST::lookup(const ENTITY* e) const {
    auto it = index_.find(e);
    return it == index_.end() ? -1 : it->second;
}

void ENTITY_LIST::clear() {
    items_.clear();
    index_.clear();
    cursor_ = 0;
}

ENTITY* ENTITY_LIST::operator[](int i) const { return i >= 0 && i < count() ? items_[i] : nullptr; }

ENTITY* ENTITY_LIST::first() {
    cursor_ = 0;
    return next();
}

ENTITY* ENTITY_LIST::next() { return cursor_ < count() ? items_[cursor_++] : nullptr; }
