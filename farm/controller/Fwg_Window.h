// The controller's main window: the job list, the slave list, the Go/Stop button, the buttons that remove a
// job and add or remove a slave, and the log. It copies what changed in the window model into its views.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "farm/controller/Fwg_WindowModel.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWView.h"

class PushButton;

// A list of rows of column texts, each with a check mark in front. A click on a check mark toggles it and
// reports the hit with hit kind 1; a click elsewhere on a row selects the row (hit kind 2).
class Fwg_ListBox : public FWView {
public:
    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kCheckWidth = 16;

    struct Item {
        std::vector<int32_t> offsets;
        std::vector<std::string> texts;
        bool checked = true;
        bool selected = false;
    };

    Fwg_ListBox(FWViewWindow* window, const FWRect& bounds);
    void RemoveAllItems();
    void AppendItem(Item item);
    Item& GetItem(size_t index) { return items_.at(index); }
    size_t GetItemCount() const { return items_.size(); }
    int32_t GetSelectedIndex() const;
    int32_t GetHitKind() const { return hitKind_; }

    bool MouseDown(const FWEvent& event) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "Fwg_ListBox"; }

private:
    std::vector<Item> items_;
    int32_t hitKind_ = 0;
};

// The log: lines appended at the end; the view shows the last lines that fit.
class Fwg_LogView : public FWView {
public:
    Fwg_LogView(FWViewWindow* window, const FWRect& bounds);
    void AppendLine(const std::string& line);
    const std::vector<std::string>& GetLines() const { return lines_; }
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "Fwg_LogView"; }

private:
    std::vector<std::string> lines_;
};

class Fwg_Window : public FWAppWindow {
public:
    static constexpr int32_t kJobOffsets[3] = {4, 119, 179};
    static constexpr int32_t kSlaveOffsets[3] = {4, 90, 152};

    Fwg_Window();
    bool OpenAt(FWDocument* document, const FWRect& rect) override;
    // Runs the application's quit; the window closes with it.
    bool CanClose() override;
    bool HandleControlHit(FWView* view) override;

    // Copies what changed into the views, then clears the model's changes.
    void Refresh(Fwg_WindowModel& model);
    // Files that follow the window for scripts: log lines appended to the first; the rows, one a line as
    // "job|slave <check 0/1> <text>|<text>|<text>", rewritten whole into the second. Empty: none.
    void SetTrace(const std::string& logFile, const std::string& stateFile) {
        logFile_ = logFile;
        stateFile_ = stateFile;
    }

    PushButton* GoStopButton() const { return goStop_; }
    PushButton* JobRemoveButton() const { return jobRemove_; }
    PushButton* SlaveAddButton() const { return slaveAdd_; }
    PushButton* SlaveRemoveButton() const { return slaveRemove_; }
    Fwg_ListBox* JobList() const { return jobList_; }
    Fwg_ListBox* SlaveList() const { return slaveList_; }
    Fwg_LogView* Log() const { return log_; }

private:
    PushButton* goStop_ = nullptr;
    PushButton* jobRemove_ = nullptr;
    PushButton* slaveAdd_ = nullptr;
    PushButton* slaveRemove_ = nullptr;
    Fwg_ListBox* jobList_ = nullptr;
    Fwg_ListBox* slaveList_ = nullptr;
    Fwg_LogView* log_ = nullptr;
    std::vector<uint8_t> slaveChecks_;
    std::vector<uint8_t> jobChecks_;
    std::string logFile_;
    std::string stateFile_;
};

// The application's commands, which the window's buttons and lists run (defined with the application).
void Fwg_App_GoStop();
void Fwg_App_RemoveJob(int32_t row);
void Fwg_App_ToggleJob(int32_t row);
void Fwg_App_AddSlaveDialog();
void Fwg_App_RemoveSlave(int32_t row);
void Fwg_App_ToggleSlave(int32_t row);
void Fwg_App_Quit();
