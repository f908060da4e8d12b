// The controller's main window.
#include "farm/controller/Fwg_Window.h"

#include <cstdio>
#include <fstream>
#include <functional>

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEvent.h"
#include "framework/controls/Divider.h"
#include "framework/controls/PushButton.h"
#include "framework/controls/StaticText.h"

namespace {

FWRect Rect(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    return FWRect(int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
}

FWDynamicString Text(const std::string& s) { return FWDynamicString(s.data(), uint32_t(s.size())); }

}  // namespace

// --- The list box ------------------------------------------------------------------------------------------

Fwg_ListBox::Fwg_ListBox(FWViewWindow* window, const FWRect& bounds) {
    SetWindow(window);
    SetBounds(bounds);
}

void Fwg_ListBox::RemoveAllItems() {
    items_.clear();
    Invalidate();
}

void Fwg_ListBox::AppendItem(Item item) {
    items_.push_back(std::move(item));
    Invalidate();
}

int32_t Fwg_ListBox::GetSelectedIndex() const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].selected) return int32_t(i);
    return -1;
}

bool Fwg_ListBox::MouseDown(const FWEvent& event) {
    const FWRect b = GetBounds();
    const int32_t row = (event.localPoint.v - b.top - 2) / kRowHeight;
    if (row < 0 || size_t(row) >= items_.size()) return true;
    Item& item = items_[size_t(row)];
    if (event.localPoint.h - b.left < kCheckWidth) {
        item.checked = !item.checked;
        hitKind_ = 1;
    } else {
        for (Item& other : items_) other.selected = false;
        item.selected = true;
        hitKind_ = 2;
    }
    Invalidate();
    NotifyHit();
    hitKind_ = 0;
    return true;
}

void Fwg_ListBox::Draw(FWDrawContext& context) {
    const FWRect b = GetBounds();
    context.FillRectWithColor(&b, FWColor{255, 255, 255, 0});
    context.SetForeColor(0, 0, 0);
    context.FrameRect(b);
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const int32_t top = b.top + 2 + int32_t(i) * kRowHeight;
        if (top + kRowHeight > b.bottom) break;
        if (item.selected) {
            const FWRect band = Rect(top, b.left + kCheckWidth, top + kRowHeight, b.right - 1);
            context.FillRectWithColor(&band, FWColor{200, 215, 240, 0});
        }
        const FWRect box = Rect(top + 3, b.left + 3, top + 13, b.left + 13);
        context.SetForeColor(0, 0, 0);
        context.FrameRect(box);
        if (item.checked) {
            context.MoveTo(box.left + 2, box.top + 5);
            context.LineTo(box.left + 4, box.bottom - 3);
            context.LineTo(box.right - 3, box.top + 2);
        }
        for (size_t c = 0; c < item.texts.size() && c < item.offsets.size(); ++c) {
            context.MoveTo(b.left + kCheckWidth + item.offsets[c], top + 12);
            context.DrawString(Text(item.texts[c]));
        }
    }
}

// --- The log -----------------------------------------------------------------------------------------------

Fwg_LogView::Fwg_LogView(FWViewWindow* window, const FWRect& bounds) {
    SetWindow(window);
    SetBounds(bounds);
}

void Fwg_LogView::AppendLine(const std::string& line) {
    lines_.push_back(line);
    Invalidate();
}

void Fwg_LogView::Draw(FWDrawContext& context) {
    const FWRect b = GetBounds();
    context.FillRectWithColor(&b, FWColor{255, 255, 255, 0});
    context.SetForeColor(0, 0, 0);
    context.FrameRect(b);
    const int32_t lineHeight = 14;
    const int32_t fit = (b.bottom - b.top - 4) / lineHeight;
    const size_t first = lines_.size() > size_t(fit) ? lines_.size() - size_t(fit) : 0;
    for (size_t i = first; i < lines_.size(); ++i) {
        context.MoveTo(b.left + 4, b.top + 2 + int32_t(i - first + 1) * lineHeight - 3);
        context.DrawString(Text(lines_[i]));
    }
}

// --- The window --------------------------------------------------------------------------------------------

Fwg_Window::Fwg_Window() : FWAppWindow(0) {
    SetTitle(FWStr<63>("Orvane Skeldar"), false);
    SetFrameColor(FWColor32{30, 110, 110, 255});
}

bool Fwg_Window::OpenAt(FWDocument* document, const FWRect& rect) {
    if (!FWAppWindow::OpenAt(document, rect)) return false;
    FWRect content;
    GetContentRect(content);
    // Views are placed in content coordinates.
    const int32_t T = 0, L = 0, B = content.bottom - content.top, R = content.right - content.left;
    const int32_t M = (L + R) / 2, W = R - L;
    FWView* root = GetRootView();
    auto add = [&](FWView* view) {
        root->AddLastChild(view);
        return view;
    };
    add(new Divider(this, Rect(T + 30, L + 25, T + 30, R - 25)));
    add(new Divider(this, Rect(B - 150, L + 25, B - 150, R - 25)));
    add(new Divider(this, Rect(T + 35, M, B - 155, M)));
    const struct {
        int32_t top, left, bottom, right;
        const char* text;
    } labels[] = {{T + 35, L + 25, T + 47, L + 75, "Jobs"},         {T + 35, M + 10, T + 47, M + 60, "Slaves"},
                  {T + 63, L + 52, T + 75, L + 132, "Name"},        {T + 63, L + 167, T + 75, L + 247, "Status"},
                  {T + 63, L + 227, T + 75, L + 307, "Completion"}, {T + 63, M + 37, T + 75, M + 137, "Name"},
                  {T + 63, M + 124, T + 75, M + 224, "Frame"},      {T + 63, M + 185, T + 75, M + 285, "Status"}};
    for (const auto& l : labels) {
        const FWStr<31> text(l.text);
        add(new StaticText(this, Rect(l.top, l.left, l.bottom, l.right), &text));
    }
    auto button = [&](int32_t top, int32_t left, int32_t bottom, int32_t right, const char* title) {
        const FWStr<31> text(title);
        auto* b = new PushButton(this, Rect(top, left, bottom, right), &text, 0);
        add(b);
        return b;
    };
    goStop_ = button(T + 5, L + 25, T + 25, L + 95, "Go");
    slaveAdd_ = button(T + 35, R - 135, T + 55, R - 85, "Add");
    slaveRemove_ = button(T + 35, R - 75, T + 55, R - 25, "Remove");
    jobRemove_ = button(T + 35, W / 2 - 60, T + 55, W / 2 - 10, "Remove");
    jobList_ = new Fwg_ListBox(this, Rect(T + 80, 25, B - 160, M - 10));
    add(jobList_);
    slaveList_ = new Fwg_ListBox(this, Rect(T + 80, M + 10, B - 160, R - 25));
    add(slaveList_);
    log_ = new Fwg_LogView(this, Rect(B - 140, L + 25, B - 5, R - 25));
    add(log_);
    return true;
}

bool Fwg_Window::CanClose() {
    Fwg_App_Quit();
    return true;
}

namespace {

void RefreshList(Fwg_ListBox* list, bool changed, size_t count, const int32_t (&offsets)[3],
                 const std::function<const Fwg_ListRow&(size_t)>& row, const std::function<bool(size_t)>& rowChanged) {
    if (list == nullptr) return;
    if (changed) {
        list->RemoveAllItems();
        for (size_t i = 0; i < count; ++i) {
            Fwg_ListBox::Item item;
            item.offsets.assign(offsets, offsets + 3);
            item.texts.assign(row(i).texts, row(i).texts + 3);
            list->AppendItem(std::move(item));
        }
        return;
    }
    for (size_t i = 0; i < count && i < list->GetItemCount(); ++i) {
        if (!rowChanged(i)) continue;
        list->GetItem(i).texts.assign(row(i).texts, row(i).texts + 3);
        list->Invalidate();
    }
}

void RefreshChecks(Fwg_ListBox* list, std::vector<uint8_t>& known, size_t count, const std::function<bool(size_t)>& check) {
    known.resize(count, 0);
    for (size_t i = 0; i < count; ++i) {
        known[i] = check(i) ? 1 : 0;
        if (list != nullptr && i < list->GetItemCount() && list->GetItem(i).checked != bool(known[i])) {
            list->GetItem(i).checked = known[i] != 0;
            list->Invalidate();
        }
    }
}

}  // namespace

void Fwg_Window::Refresh(Fwg_WindowModel& model) {
    RefreshList(jobList_, model.AreJobsChanged(), model.GetJobRowCount(), kJobOffsets,
                [&](size_t i) -> const Fwg_ListRow& { return model.GetJobRow(i); },
                [&](size_t i) { return model.IsJobRowChanged(i); });
    RefreshChecks(jobList_, jobChecks_, model.GetJobRowCount(), [&](size_t i) { return model.GetJobCheck(i); });
    RefreshList(slaveList_, model.AreSlavesChanged(), model.GetSlaveRowCount(), kSlaveOffsets,
                [&](size_t i) -> const Fwg_ListRow& { return model.GetSlaveRow(i); },
                [&](size_t i) { return model.IsSlaveRowChanged(i); });
    RefreshChecks(slaveList_, slaveChecks_, model.GetSlaveRowCount(), [&](size_t i) { return model.GetSlaveCheck(i); });
    if (log_ != nullptr)
        for (const std::string& line : model.GetPendingLogLines()) log_->AppendLine(line);
    if (!logFile_.empty() && !model.GetPendingLogLines().empty()) {
        std::ofstream out(logFile_, std::ios::app);
        for (const std::string& line : model.GetPendingLogLines()) out << line << '\n';
    }
    if (!stateFile_.empty()) {
        const std::string temporary = stateFile_ + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            for (size_t i = 0; i < model.GetJobRowCount(); ++i) {
                const Fwg_ListRow& row = model.GetJobRow(i);
                out << "job " << int(model.GetJobCheck(i)) << ' ' << row.texts[0] << '|' << row.texts[1] << '|'
                    << row.texts[2] << '\n';
            }
            for (size_t i = 0; i < model.GetSlaveRowCount(); ++i) {
                const Fwg_ListRow& row = model.GetSlaveRow(i);
                out << "slave " << int(model.GetSlaveCheck(i)) << ' ' << row.texts[0] << '|' << row.texts[1] << '|'
                    << row.texts[2] << '\n';
            }
        }
        std::rename(temporary.c_str(), stateFile_.c_str());
    }
    if (goStop_ != nullptr && model.IsGoStopTextChanged()) {
        goStop_->SetTitle(Text(model.GetGoStopText()));
        goStop_->Invalidate();
    }
    model.ClearChanges();
}

bool Fwg_Window::HandleControlHit(FWView* view) {
    if (view == nullptr) return false;
    if (view == goStop_) {
        Fwg_App_GoStop();
    } else if (view == jobRemove_) {
        if (jobList_->GetSelectedIndex() >= 0) Fwg_App_RemoveJob(jobList_->GetSelectedIndex());
    } else if (view == slaveAdd_) {
        Fwg_App_AddSlaveDialog();
    } else if (view == slaveRemove_) {
        if (slaveList_->GetSelectedIndex() >= 0) Fwg_App_RemoveSlave(slaveList_->GetSelectedIndex());
    } else if (view == slaveList_ || view == jobList_) {
        Fwg_ListBox* list = static_cast<Fwg_ListBox*>(view);
        if (list->GetHitKind() != 1) return true;
        std::vector<uint8_t>& known = view == slaveList_ ? slaveChecks_ : jobChecks_;
        for (size_t i = 0; i < list->GetItemCount() && i < known.size(); ++i) {
            if (list->GetItem(i).checked == bool(known[i])) continue;
            if (view == slaveList_) Fwg_App_ToggleSlave(int32_t(i));
            else Fwg_App_ToggleJob(int32_t(i));
        }
    }
    return true;
}
