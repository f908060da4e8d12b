// The channel outline tree: folders and channel entries that the project window's channel list shows, with the
// program-wide current node and the listener that hears what the user did to them.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/app/FWViewableNode.h"
#include "framework/util/FWString.h"
#include "framework/util/FWTree.h"

#include <cstdint>
#include <memory>

class DiskImage;
class FWChannelItem;
class FWChannelFolder;
class ImageBuffer;

class FWChannelNodeManager {
public:
    FWChannelNodeManager() = default;
    virtual ~FWChannelNodeManager() = default;
    virtual void ChannelSelected(FWChannelItem* item) = 0;
    virtual void ChannelOpened(FWChannelItem* item) = 0;
    // The answer goes back to whoever set the mark.
    virtual bool ChannelChecked(FWChannelItem* item, bool checked) = 0;
    // colour: the entry's four bytes (blue, green, red, alpha).
    virtual void ChannelColorChanged(FWChannelItem* item, const uint8_t* colour) = 0;
    virtual void FolderSelected(FWChannelFolder* folder) = 0;
};

// Every node. Nodes do not delete their children; whoever owns the tree deletes the nodes.
class FWChannelNode : public FWViewableNode, public TreeNode<FWChannelNode> {
public:
    // Unlinks the node (its children stay, as roots of their own) and clears the current node when it is this one.
    ~FWChannelNode() override = 0;

    void SetManager(FWChannelNodeManager* m) { manager = m; }
    FWChannelNodeManager* GetManager() const { return manager; }

    const FWString& GetName() const override { return name; }
    bool CanRename() const override { return true; }
    // Null gives the empty name; beyond 255 characters the text is cut.
    void SetName(const char* text) override;

    FWChannelNode* GetParent() const override { return TreeNode<FWChannelNode>::GetParent(); }
    FWChannelNode* GetPrevSibling() const override { return TreeNode<FWChannelNode>::GetPrevSibling(); }
    FWViewableNode* GetNextSibling() const override { return NextPeer(); }
    FWViewableNode* GetFirstChild() const override { return FirstChild(); }

    bool IsSelected() const override { return selected; }
    void SetSelected(bool on) override;
    // Deselects the current node (without telling the listener) and selects this one.
    void Select();
    void Pick() override { Select(); }

    bool CanDrag() const override { return true; }
    bool HasIconAction() const override { return true; }

    // Tree edits detach the node first. A move that would put a node into itself or its own subtree is refused
    // (answers false, nothing changes).
    void Unlink() override { TreeNode<FWChannelNode>::Unlink(); }
    void Detach() { Unlink(); }
    bool MoveInto(FWChannelNode* parent);
    bool MoveAfter(FWChannelNode* sibling);
    bool MoveBefore(FWChannelNode* sibling);
    void AddToParent(FWViewableNode* parent) override;
    void InsertAfter(FWViewableNode* sibling) override;
    void InsertBefore(FWViewableNode* sibling) override;

    // True when the node is this one or lies below it.
    bool Contains(const FWChannelNode* node) const;

    static FWChannelNode* Current();

protected:
    FWChannelNode() = default;

private:
    FWStr<255> name;
    FWChannelNodeManager* manager = nullptr;
    bool selected = false;
};

class FWChannelItem final : public FWChannelNode {
public:
    FWChannelItem();
    ~FWChannelItem() override;

    ImageBuffer* GetIcon() const override;
    void SetIcon(ImageBuffer*) override {}
    bool HasCheck1() const override { return true; }
    bool GetCheck1() const override { return flags & 1; }
    void SetCheck1(bool on) override { SetChecked(on); }
    // Sets or clears the mark; the listener's answer, false without one.
    bool SetChecked(bool on);
    bool IsChecked() const { return flags & 1; }
    void SetSelected(bool on) override;
    void Open() override;
    bool HasMark() const override { return true; }
    bool IsMarked() const override { return true; }
    void SetMarked(bool) override {}
    void DoIconAction() override;

    // Sets flags bit 1 and the colour (blue, green, red, alpha) and redraws the swatch; tells no listener.
    void SetColor(const uint8_t* colour);
    const uint8_t* GetColor() const { return colour; }
    void SetChannelId(int32_t id) { channelId = id; }
    int32_t GetChannelId() const { return channelId; }
    uint32_t GetFlags() const { return flags; }
    void UpdateSwatch();

private:
    uint32_t flags = 1;
    int32_t channelId = 0;
    uint8_t colour[4] = {0, 0, 255, 255};
    std::unique_ptr<ImageBuffer> swatch;
};

class FWChannelFolder final : public FWChannelNode {
public:
    FWChannelFolder() = default;
    ~FWChannelFolder() override = default;

    ImageBuffer* GetIcon() const override;
    void SetIcon(ImageBuffer*) override {}
    bool IsExpanded() const override;
    void SetExpanded(bool on) override { expanded = on; }
    void SetSelected(bool on) override;
    // Any channel node.
    bool CanAdopt(FWViewableNode* node) const override;
    // Moves the whole sibling chain holding the node into this folder, in order, ahead of its own children.
    void AdoptChildren(FWChannelNode* node);

private:
    mutable bool expanded = false;
};

// The colour dialog of an entry's swatch. Answers true and the new colour (four floats 0..1 in the entry's byte
// order) when the user confirmed. Until the framework has its colour picker dialog the entries use the one
// installed here; without one every dialog counts as cancelled.
using ChannelColorPicker = bool (*)(float colour[4], const FWString& title);
void ChannelNode_SetColorPicker(ChannelColorPicker picker);
