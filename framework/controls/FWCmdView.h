// The command transcript: a vertically scrolling list of entries, each an optional 16 x 16 picture and
// lines of text (the first bold), with up to two small input fields at the right end of the last
// entry's last line. Committed input joins the last entry; new entries scroll the view to the bottom.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <vector>

class DiskImage;
class EditText;
class Scroller;

class FWCmdView : public FWView {
public:
    // One transcript entry. Copies share the picture, each holding its own reference.
    class Entry {
    public:
        // The text is the first text, then "\n" and the second text when there is one.
        Entry(int32_t imageId, const FWString* first, const FWString* second, int32_t top);
        Entry(const Entry& other);
        Entry& operator=(const Entry& other);
        ~Entry();

        void SetImage(int32_t id);
        void SetText(const FWString* line);
        // Nothing for null; "\n" first when the text is not empty.
        void AppendLine(const FWString* line);
        // Cuts the text from its last "\n" on (when it has one), then appends the line.
        void ReplaceLastLine(const FWString* line);
        void AppendText(const FWString* text);
        // 1, plus one for each "\n" or "\r" that starts a run of control characters.
        int32_t CountLines() const;
        // 16 for one line, else 12 a line plus 1.
        int32_t GetHeight() const;

        int32_t imageId = 0;
        DiskImage* image = nullptr;
        FWDynamicString text;
        int32_t top = 0;
    };

    FWCmdView();
    ~FWCmdView() override;

    void Init(FWViewWindow* window, const FWRect& bounds);
    // Null texts are absent ones.
    void AddEntry(int32_t imageId, const FWString* first, const FWString* second, const FWString* input);
    void UpdateLastEntry(int32_t imageId, const FWString* text, const FWString* lastLine, const FWString* input);
    void RemoveAllEntries();
    void SetInput(const FWString* text, int32_t field);
    bool ShowInput(const FWString* text, int32_t field);
    void CommitInputs();
    void PageScroll(int32_t character);
    void ScrollContent(int32_t delta);
    void HandScroll(FWPoint start);
    void ClickEntries(FWPoint, uint16_t, int32_t) {}

    void GetContentRect(FWRect& out) const;
    void GetScrollerRect(FWRect& out) const;
    void GetEntryRect(const Entry& entry, FWRect& out) const;
    int32_t GetNextTop() const;
    int32_t GetTotalHeight() const;
    void GetInputRect(int32_t field, FWRect& out) const;

    const std::vector<Entry>& GetEntries() const { return entries; }
    Scroller* GetScroller() const { return scroller; }
    EditText* GetActiveField(int32_t field) const { return field == 0 || field == 1 ? active[field] : nullptr; }

    bool MouseDown(const FWEvent& event) override;
    bool AutoKey(const FWEvent& event) override;
    void SetBounds(const FWRect& rect) override;
    bool DoEditCommand(int32_t command, const FWEvent& event) override;
    bool CanEditCommand(int32_t command) override;
    void Draw(FWDrawContext& context) override;
    void DrawFrame(FWDrawContext& context);
    void DrawEntries(FWDrawContext& context, const FWRect& rect);
    const char* GetClassName() const override { return "FWCmdView"; }

private:
    // Scroller range and position after a change of the entries (step 2 of adding).
    void EntriesChanged();
    void InvalidateViewRect(const FWRect& r);
    void PaintNow();

    std::vector<Entry> entries;
    Scroller* scroller = nullptr;
    EditText* active[2] = {};
    int32_t activeField = 0;
    EditText* created[2] = {};
};
