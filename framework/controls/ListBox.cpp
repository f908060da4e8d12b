// List boxes and their items: the items' answers to the outline, the index operations and the record.
#include "framework/controls/ListBox.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/ObjectFactory.h"

namespace {
SubClassFactory<FWView, ListBox> gListBoxFactory("ListBox");

ListBoxItem* ItemOf(ListNode<ListBoxItem>* node) { return node ? node->GetOwner() : nullptr; }

FWFontSpec Styled(FWFontSpec font, uint8_t style) {
    for (int32_t bit = 0; bit < 5; ++bit) font.style.Set(bit, (style >> bit) & 1);
    return font;
}
}  // namespace

// ---- items ----

ListBoxItem::ListBoxItem(const FWString& text, void* userData, ImageBuffer* icon, FWList<ListBoxItem>* owner)
    : text(text), userData(userData), icon(icon), owner(owner) {}

void ListBoxItem::SetText(const FWString& newText) { text = newText; }

FWViewableNode* ListBoxItem::GetNextSibling() const { return ItemOf(GetNext()); }

FWViewableNode* ListBoxItem::GetPrevSibling() const { return ItemOf(GetPrevious()); }

void ListBoxItem::Unlink() {
    if (owner) owner->Remove(*this);
}

void ListBoxItem::InsertAfter(FWViewableNode* item) {
    auto* after = dynamic_cast<ListBoxItem*>(item);
    if (!owner || !after || after->GetOwner() != after) return;
    owner->InsertAfter(*this, this, after);
}

void ListBoxItem::InsertBefore(FWViewableNode* item) {
    auto* before = dynamic_cast<ListBoxItem*>(item);
    if (!owner || !before || before->GetOwner() != before) return;
    owner->InsertBefore(*this, this, before);
}

void ListBoxItem::DrawItem(FWDrawContext& context, FWPoint baseline) {
    const FWFontSpec kept = context.GetFont();
    context.SetFont(Styled(kept, style));
    context.MoveTo(baseline.h + 2, baseline.v);
    context.DrawString(text);
    context.SetFont(kept);
}

int32_t ListBoxItem::GetItemWidth(FWDrawContext& context) {
    return FWFontSpec::TextWidth(Styled(context.GetFont(), style), text.GetText(), int32_t(text.GetLength())) + 2;
}

// ---- the list box ----

ListBox::~ListBox() {
    while (ListBoxItem* item = ItemOf(items.GetFirst())) {
        items.Remove(*item);
        delete item;
    }
    root = nullptr;
}

void ListBox::Init(FWViewWindow* window, const FWRect& bounds) {
    FWOutlineView::Init(window, bounds, 0x427E);
    flags &= ~uint32_t(kFWOutlineNoCheck2Column);
}

void ListBox::ItemAdded(ListBoxItem* item) {
    if (ItemOf(items.GetFirst()) == item) SetRoot(item);
    Refresh();
}

ListBoxItem* ListBox::AddItem(const FWString& text, void* userData, ImageBuffer* icon) {
    auto* item = new ListBoxItem(text, userData, icon, &items);
    items.Append(*item, item);
    ItemAdded(item);
    return item;
}

ListBoxItem* ListBox::PrependItem(const FWString& text, void* userData, ImageBuffer* icon) {
    auto* item = new ListBoxItem(text, userData, icon, &items);
    items.InsertAfter(*item, item, nullptr);
    ItemAdded(item);
    return item;
}

ListBoxItem* ListBox::InsertItem(int32_t index, void* userData, const FWString& text, ImageBuffer* icon) {
    auto* item = new ListBoxItem(text, userData, icon, &items);
    if (index <= 0) items.InsertAfter(*item, item, nullptr);
    else if (index >= items.GetCount()) items.Append(*item, item);
    else items.InsertBefore(*item, item, GetItem(index));
    ItemAdded(item);
    return item;
}

void ListBox::RemoveItem(int32_t index) {
    ListBoxItem* item = GetItem(index);
    if (!item) return;
    items.Remove(*item);
    delete item;
    if (index == 0) SetRoot(ItemOf(items.GetFirst()));
    Refresh();
}

void ListBox::RemoveAllItems() {
    while (ListBoxItem* item = ItemOf(items.GetFirst())) {
        items.Remove(*item);
        delete item;
    }
    SetRoot(nullptr);
    Refresh();
}

ListBoxItem* ListBox::GetItem(int32_t index) const {
    if (index < 0 || index >= items.GetCount()) return nullptr;
    ListNode<ListBoxItem>* node = items.GetFirst();
    for (int32_t i = 0; i < index && node; ++i) node = node->GetNext();
    return ItemOf(node);
}

int32_t ListBox::IndexOf(const ListBoxItem* item) const {
    int32_t index = 0;
    for (ListNode<ListBoxItem>* node = items.GetFirst(); node; node = node->GetNext(), ++index)
        if (node->GetOwner() == item) return index;
    return -1;
}

bool ListBox::HasSelection() const { return GetFirstSelectedIndex() >= 0; }

bool ListBox::HasSingleSelection() const {
    int32_t count = 0;
    for (ListNode<ListBoxItem>* node = items.GetFirst(); node; node = node->GetNext()) count += node->GetOwner()->IsSelected();
    return count == 1;
}

int32_t ListBox::GetFirstSelectedIndex() const {
    int32_t index = 0;
    for (ListNode<ListBoxItem>* node = items.GetFirst(); node; node = node->GetNext(), ++index)
        if (node->GetOwner()->IsSelected()) return index;
    return -1;
}

void ListBox::SelectItem(int32_t index) {
    ListBoxItem* item = GetItem(index);
    if (!item || item->IsSelected()) return;
    if (flags & kFWOutlineSingleSelection) DeselectAll();
    item->SetSelected(true);
    Refresh();
}

void ListBox::DeselectItem(int32_t index) {
    ListBoxItem* item = GetItem(index);
    if (!item || !item->IsSelected()) return;
    item->SetSelected(false);
    Refresh();
}

bool ListBox::DeselectAll() {
    bool any = false;
    for (ListNode<ListBoxItem>* node = items.GetFirst(); node; node = node->GetNext())
        if (node->GetOwner()->IsSelected()) {
            node->GetOwner()->SetSelected(false);
            any = true;
        }
    if (any) Refresh();
    return any;
}

FWView* ListBox::Duplicate(FWPoint offset) {
    auto* copy = new ListBox;
    FWRect r = GetBounds();
    r.Offset(offset.h, offset.v);
    copy->Init(GetWindow(), r);
    return copy;
}

void ListBox::WriteTo(SerialStream& s) {
    s.WriteClassVersion("ListBox", 1);
    FWOutlineView::WriteTo(s);
}

void ListBox::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    s.ReadClassVersion("ListBox");
    FWOutlineView::ReadFrom(s, readingWindow);
}
