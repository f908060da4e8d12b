// The list box: a flat list of text rows that the outline view it derives from shows and operates
// (drawing, scrolling, selection, renaming, drag reordering). It owns its items, keeps them in display
// order and offers the index-based operations of dialogs and the plug-in interface's list functions.
#pragma once

#include "framework/controls/FWOutlineView.h"
#include "framework/util/FWList.h"
#include "framework/util/FWString.h"

#include <cstdint>

class ImageBuffer;

// One row of a list box. Made and deleted by its list box only.
class ListBoxItem : public ListNode<ListBoxItem>, public FWViewableNode {
public:
    ListBoxItem(const FWString& text, void* userData, ImageBuffer* icon, FWList<ListBoxItem>* owner);
    ~ListBoxItem() override = default;

    virtual void SetText(const FWString& text);
    const FWDynamicString& GetText() const { return text; }
    // Bits 0-4 replace the drawing font's style bits: 0 bold, 1 italic, 2 underline.
    void SetStyle(uint8_t value) { style = value; }
    uint8_t GetStyle() const { return style; }
    void* GetUserData() const { return userData; }
    void SetUserData(void* data) { userData = data; }

    const FWString& GetName() const override { return text; }
    bool CanRename() const override { return true; }
    void SetName(const char* newText) override { text = newText; }
    FWViewableNode* GetNextSibling() const override;
    FWViewableNode* GetPrevSibling() const override;
    ImageBuffer* GetIcon() const override { return icon; }
    void SetIcon(ImageBuffer* newIcon) override { icon = newIcon; }
    bool HasCheck1() const override { return true; }
    bool GetCheck1() const override { return check1; }
    void SetCheck1(bool on) override { check1 = on; }
    bool HasCheck2() const override { return true; }
    bool GetCheck2() const override { return check2; }
    void SetCheck2(bool on) override { check2 = on; }
    bool IsSelected() const override { return selected; }
    void SetSelected(bool on) override { selected = on; }
    bool CanDrag() const override { return true; }
    // Leaves the owner list; the item is not deleted.
    void Unlink() override;
    void InsertAfter(FWViewableNode* item) override;
    void InsertBefore(FWViewableNode* item) override;
    void DrawItem(FWDrawContext& context, FWPoint baseline) override;
    int32_t GetItemWidth(FWDrawContext& context) override;

private:
    FWDynamicString text;
    void* userData = nullptr;      // not owned
    ImageBuffer* icon = nullptr;   // not owned
    bool selected = false;
    bool check2 = true;
    // The list boxes hide this column, but the arrow keys read it: it starts off.
    bool check1 = false;
    FWList<ListBoxItem>* owner = nullptr;
    uint8_t style = 0;
};

class ListBox : public FWOutlineView {
public:
    ListBox() = default;
    // Unlinks and deletes every item.
    ~ListBox() override;

    // The outline's options for a list: icons, the second check column and the vertical scroller.
    virtual void Init(FWViewWindow* window, const FWRect& bounds);

    ListBoxItem* AddItem(const FWString& text, void* userData, ImageBuffer* icon);
    ListBoxItem* PrependItem(const FWString& text, void* userData, ImageBuffer* icon);
    // Index 0 links in front, an index at or past the count appends, any other gives the new item
    // that index.
    ListBoxItem* InsertItem(int32_t index, void* userData, const FWString& text, ImageBuffer* icon);
    // Nothing when there is no item at the index.
    void RemoveItem(int32_t index);
    void RemoveAllItems();
    // Null for a negative index or one not below the count.
    ListBoxItem* GetItem(int32_t index) const;
    // -1 when the item is not in this list.
    int32_t IndexOf(const ListBoxItem* item) const;
    int32_t GetCount() const { return items.GetCount(); }
    bool HasSelection() const;
    bool HasSingleSelection() const;
    int32_t GetFirstSelectedIndex() const;
    void SelectItem(int32_t index);
    void DeselectItem(int32_t index);
    // Whether any item was selected; refreshes only then.
    bool DeselectAll();

    FWView* Duplicate(FWPoint offset) override;
    const char* GetClassName() const override { return "ListBox"; }
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;

private:
    void ItemAdded(ListBoxItem* item);

    FWList<ListBoxItem> items;
};
