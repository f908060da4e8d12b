// Channel outline nodes: naming, selection, checking, colours and tree edits.
#include "animator/layout/ChannelTree.h"

#include "framework/app/DiskImage.h"
#include "framework/app/ImageBuffer.h"
#include "util/ResourceData.h"
#include "util/StringLists.h"

#include <cstring>
#include <vector>

namespace {
FWChannelNode* gCurrent = nullptr;
DiskImage* gFolderImage = nullptr;   // acquired by the first folder that asks, kept for the program's life
ChannelColorPicker gPicker = nullptr;

// Rebuilds a parent's children in a new order (the tree template links only at the ends).
void Relink(FWChannelNode* parent, const std::vector<FWChannelNode*>& order) {
    for (FWChannelNode* child : order) child->Unlink();
    for (FWChannelNode* child : order) parent->AddLastChild(child);
}
std::vector<FWChannelNode*> Children(FWChannelNode* parent) {
    std::vector<FWChannelNode*> out;
    for (FWChannelNode* c = parent->FirstChild(); c; c = c->NextPeer()) out.push_back(c);
    return out;
}
}  // namespace

void ChannelNode_SetColorPicker(ChannelColorPicker picker) { gPicker = picker; }

// ---- Every node ---------------------------------------------------------------------------------------------------
FWChannelNode::~FWChannelNode() {
    // Children outlive their parent as roots of their own, never pointing at a deleted node.
    while (FWChannelNode* child = FirstChild()) child->Unlink();
    TreeNode<FWChannelNode>::Unlink();
    if (gCurrent == this) gCurrent = nullptr;
}

FWChannelNode* FWChannelNode::Current() { return gCurrent; }

void FWChannelNode::SetName(const char* text) {
    if (!text) {
        name.SetLength(0);
        return;
    }
    const size_t n = std::strlen(text);
    name.Assign(text, uint32_t(n > 255 ? 255 : n));
}

void FWChannelNode::SetSelected(bool on) {
    selected = on;
    if (on) gCurrent = this;
    else if (gCurrent == this) gCurrent = nullptr;
}

void FWChannelNode::Select() {
    if (selected) return;
    if (gCurrent && gCurrent != this) gCurrent->SetSelected(false);
    SetSelected(true);
}

bool FWChannelNode::Contains(const FWChannelNode* node) const {
    for (const FWChannelNode* n = node; n; n = n->TreeNode<FWChannelNode>::GetParent())
        if (n == this) return true;
    return false;
}

bool FWChannelNode::MoveInto(FWChannelNode* parent) {
    if (!parent || Contains(parent)) return false;
    Unlink();
    parent->AddFirstChild(this);
    return true;
}

bool FWChannelNode::MoveAfter(FWChannelNode* sibling) {
    if (!sibling || Contains(sibling)) return false;
    FWChannelNode* parent = sibling->TreeNode<FWChannelNode>::GetParent();
    Unlink();
    if (!parent) return true;   // a node without a parent has no siblings to join
    std::vector<FWChannelNode*> order;
    for (FWChannelNode* c : Children(parent)) {
        order.push_back(c);
        if (c == sibling) order.push_back(this);
    }
    Relink(parent, order);
    return true;
}

bool FWChannelNode::MoveBefore(FWChannelNode* sibling) {
    if (!sibling || Contains(sibling)) return false;
    FWChannelNode* parent = sibling->TreeNode<FWChannelNode>::GetParent();
    Unlink();
    if (!parent) return true;
    std::vector<FWChannelNode*> order;
    for (FWChannelNode* c : Children(parent)) {
        if (c == sibling) order.push_back(this);
        order.push_back(c);
    }
    Relink(parent, order);
    return true;
}

void FWChannelNode::AddToParent(FWViewableNode* parent) {
    if (auto* node = dynamic_cast<FWChannelNode*>(parent)) MoveInto(node);
}
void FWChannelNode::InsertAfter(FWViewableNode* sibling) {
    if (auto* node = dynamic_cast<FWChannelNode*>(sibling)) MoveAfter(node);
}
void FWChannelNode::InsertBefore(FWViewableNode* sibling) {
    if (auto* node = dynamic_cast<FWChannelNode*>(sibling)) MoveBefore(node);
}

// ---- Channel entries ----------------------------------------------------------------------------------------------
FWChannelItem::FWChannelItem() : swatch(std::make_unique<ImageBuffer>(FWRect(0, 0, 16, 11), 32, 0)) {
    UpdateSwatch();
}

FWChannelItem::~FWChannelItem() = default;

ImageBuffer* FWChannelItem::GetIcon() const { return swatch.get(); }

void FWChannelItem::UpdateSwatch() {
    if (!swatch || !swatch->pixels) return;
    // A one-pixel black frame around the colour; pixels are the word 0xAARRGGBB.
    const uint32_t inside = uint32_t(colour[3]) << 24 | uint32_t(colour[2]) << 16 | uint32_t(colour[1]) << 8 | colour[0];
    for (int32_t row = 0; row < 11; ++row)
        for (int32_t column = 0; column < 16; ++column) {
            const bool edge = row == 0 || row == 10 || column == 0 || column == 15;
            const uint32_t word = edge ? 0xFF000000u : inside;
            std::memcpy(swatch->PixelAt(row, column), &word, 4);
        }
}

bool FWChannelItem::SetChecked(bool on) {
    flags = on ? flags | 1u : flags & ~1u;
    return GetManager() ? GetManager()->ChannelChecked(this, on) : false;
}

void FWChannelItem::SetSelected(bool on) {
    FWChannelNode::SetSelected(on);
    if (on && GetManager()) GetManager()->ChannelSelected(this);
}

void FWChannelItem::Open() {
    if (GetManager()) GetManager()->ChannelOpened(this);
}

void FWChannelItem::SetColor(const uint8_t* c) {
    flags |= 2;
    std::memcpy(colour, c, 4);
    UpdateSwatch();
}

void FWChannelItem::DoIconAction() {
    float value[4];
    for (int i = 0; i < 4; ++i) value[i] = colour[i] / 255.0f;
    FWStr<255> title;
    MacRes_GetString(title, 25106, 52);
    if (!gPicker || !gPicker(value, title)) return;
    uint8_t chosen[4];
    for (int i = 0; i < 4; ++i) chosen[i] = uint8_t(value[i] * 255.0f);
    SetColor(chosen);
    if (GetManager()) GetManager()->ChannelColorChanged(this, colour);
}

// ---- Folders ------------------------------------------------------------------------------------------------------
ImageBuffer* FWChannelFolder::GetIcon() const {
    if (!gFolderImage) gFolderImage = DiskImage::Acquire(735, FourCC("argb"));
    return gFolderImage;
}

bool FWChannelFolder::IsExpanded() const {
    if (!FirstChild()) expanded = false;
    return expanded;
}

void FWChannelFolder::SetSelected(bool on) {
    FWChannelNode::SetSelected(on);
    if (on && GetManager()) GetManager()->FolderSelected(this);
}

bool FWChannelFolder::CanAdopt(FWViewableNode* node) const { return dynamic_cast<FWChannelNode*>(node) != nullptr; }

void FWChannelFolder::AdoptChildren(FWChannelNode* node) {
    if (!node) return;
    FWChannelNode* last = node;
    while (last->NextPeer()) last = last->NextPeer();
    for (FWChannelNode* n = last; n;) {
        FWChannelNode* previous = n->TreeNode<FWChannelNode>::GetPrevSibling();
        n->MoveInto(this);
        n = previous;
    }
}
