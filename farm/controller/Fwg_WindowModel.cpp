// What the controller's window shows.
#include "farm/controller/Fwg_WindowModel.h"

#include <cstddef>

void Fwg_WindowModel::Add(Rows& list, const Fwg_ListRow& row) {
    list.rows.push_back(row);
    list.rowChanged.push_back(1);
    list.checks.push_back(1);
    list.changed = true;
}

void Fwg_WindowModel::Remove(Rows& list, size_t index) {
    if (index >= list.rows.size()) return;
    list.rows.erase(list.rows.begin() + std::ptrdiff_t(index));
    list.rowChanged.erase(list.rowChanged.begin() + std::ptrdiff_t(index));
    list.checks.erase(list.checks.begin() + std::ptrdiff_t(index));
    list.changed = true;
}

void Fwg_WindowModel::Set(Rows& list, size_t index, const Fwg_ListRow& row) {
    list.rows.at(index) = row;
    list.rowChanged.at(index) = 1;
}

void Fwg_WindowModel::ClearChanges() {
    for (Rows* list : {&jobs_, &slaves_}) {
        list->changed = false;
        for (uint8_t& flag : list->rowChanged) flag = 0;
    }
    goStopChanged_ = false;
    goStop_.clear();
    log_.clear();
}
