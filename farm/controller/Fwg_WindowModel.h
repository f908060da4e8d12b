// What the controller's window shows: job rows, slave rows, their check marks, log lines not yet shown and
// the Go/Stop text, each with a flag saying it changed since the window last refreshed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Fwg_ListRow {
    std::string texts[3];
    bool operator==(const Fwg_ListRow&) const = default;
};

class Fwg_WindowModel {
public:
    Fwg_WindowModel() = default;
    Fwg_WindowModel(const Fwg_WindowModel&) = delete;
    Fwg_WindowModel& operator=(const Fwg_WindowModel&) = delete;

    // New rows are checked and marked changed; adding or removing one marks the whole list changed.
    void AddJobRow(const Fwg_ListRow& row) { Add(jobs_, row); }
    void RemoveJobRow(size_t index) { Remove(jobs_, index); }
    void SetJobRow(size_t index, const Fwg_ListRow& row) { Set(jobs_, index, row); }
    void SetJobCheck(size_t index, bool checked) { jobs_.checks.at(index) = checked; }
    void AddSlaveRow(const Fwg_ListRow& row) { Add(slaves_, row); }
    void RemoveSlaveRow(size_t index) { Remove(slaves_, index); }
    void SetSlaveRow(size_t index, const Fwg_ListRow& row) { Set(slaves_, index, row); }
    void SetSlaveCheck(size_t index, bool checked) { slaves_.checks.at(index) = checked; }
    void AddLogLine(const std::string& line) { log_.push_back(line); }
    void SetGoStopText(const std::string& text) {
        goStop_ = text;
        goStopChanged_ = true;
    }

    size_t GetJobRowCount() const { return jobs_.rows.size(); }
    const Fwg_ListRow& GetJobRow(size_t index) const { return jobs_.rows.at(index); }
    bool IsJobRowChanged(size_t index) const { return jobs_.rowChanged.at(index); }
    bool GetJobCheck(size_t index) const { return jobs_.checks.at(index); }
    bool AreJobsChanged() const { return jobs_.changed; }
    size_t GetSlaveRowCount() const { return slaves_.rows.size(); }
    const Fwg_ListRow& GetSlaveRow(size_t index) const { return slaves_.rows.at(index); }
    bool IsSlaveRowChanged(size_t index) const { return slaves_.rowChanged.at(index); }
    bool GetSlaveCheck(size_t index) const { return slaves_.checks.at(index); }
    bool AreSlavesChanged() const { return slaves_.changed; }
    const std::vector<std::string>& GetPendingLogLines() const { return log_; }
    const std::string& GetGoStopText() const { return goStop_; }
    bool IsGoStopTextChanged() const { return goStopChanged_; }

    // Clears every flag, empties the Go/Stop text and drops the pending log lines.
    void ClearChanges();

private:
    struct Rows {
        bool changed = false;
        std::vector<uint8_t> rowChanged;
        std::vector<Fwg_ListRow> rows;
        std::vector<uint8_t> checks;
    };
    static void Add(Rows& list, const Fwg_ListRow& row);
    static void Remove(Rows& list, size_t index);
    static void Set(Rows& list, size_t index, const Fwg_ListRow& row);

    Rows jobs_;
    Rows slaves_;
    std::vector<std::string> log_;
    bool goStopChanged_ = false;
    std::string goStop_;
};
