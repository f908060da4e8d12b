// Menu commands as user operations in a tree (menus hold items, separators and submenus), and the menu
// manager that builds the native menu bar from the tree and runs commands from the bar, by key
// equivalent or by a text path.
#pragma once

#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <map>
#include <vector>

class DiskImage;
class FWUserOp;
class FWOpMenu;
using FWOpCallback = void (*)(FWUserOp* op);

// Flag bits of an operation.
inline constexpr uint32_t kFWOpCheckable = 0x4, kFWOpSeparator = 0x8, kFWOpDisabled = 0x10, kFWOpChecked = 0x40,
                          kFWOpIsMenu = 0x80, kFWOpTextChanged = 0x1000, kFWOpNoImages = 0x2000,
                          kFWOpPicturesBorrowed = 0x8000;

// One entry of a menu table. A descriptor with a sub-table and a count above 0 makes a submenu.
struct FWOpDescriptor {
    const char* text = "";
    int32_t commandId = 0;
    int32_t flags = 0;
    int32_t pictureId1 = 0;
    int32_t pictureId2 = 0;
    FWOpCallback update = nullptr;
    FWOpCallback perform = nullptr;
    FWOpCallback extra = nullptr;
    uint8_t keyChar = 0;
    uint16_t keyModifiers = 0;
    const FWOpDescriptor* subTable = nullptr;
    int32_t subCount = 0;
};

class FWUserOp {
public:
    FWUserOp(const char* text, int32_t commandId, uint32_t flags, int32_t pictureId1, int32_t pictureId2,
             uint8_t keyChar, uint16_t keyModifiers, FWOpCallback update, FWOpCallback perform, FWOpCallback extra);
    // Unlinks the operation from its parent and siblings.
    virtual ~FWUserOp();
    FWUserOp(const FWUserOp&) = delete;
    FWUserOp& operator=(const FWUserOp&) = delete;

    virtual FWUserOp* GetFirstChild() const { return nullptr; }
    virtual int32_t GetChildCount() const { return 0; }
    virtual void Update() { if (update) update(this); }
    virtual void Perform() { if (perform) perform(this); }
    virtual void Extra() { if (extra) extra(this); }
    virtual void CopyFrom(const FWUserOp& other);

    void SetText(const FWString& newText);
    void SetText(const char* newText);
    const FWDynamicString& GetText() const { return text; }
    // Releases the pictures the operation owns and borrows the given ones (it will not release them).
    void SetImages(int32_t id1, DiskImage* picture1, int32_t id2, DiskImage* picture2);
    void UpdateFrom(const FWUserOp& other);

    void InsertAfter(FWUserOp* sibling);
    void InsertBefore(FWUserOp* sibling);
    void Unlink();
    // The next operation of a pre-order walk that never climbs to stop; depth (may be null) follows
    // the walk's level.
    FWUserOp* Next(const FWUserOp* stop, int32_t* depth) const;

    static FWUserOp* FindById(FWUserOp* start, int32_t commandId, int32_t* position = nullptr);
    static FWUserOp* FindByKey(FWUserOp* start, uint8_t key, uint16_t modifiers, int32_t* position = nullptr);
    // Names separated by ':'; each further name is sought from where the previous one matched.
    static FWUserOp* FindByPath(FWUserOp* start, const char* path, int32_t* position = nullptr);
    static std::vector<FWUserOp*> FindAllByName(FWUserOp* start, const char* path);
    static void GetMenuLabel(const FWUserOp* op, FWString& label);
    static bool IsGrayed(const FWUserOp* op);

    int32_t GetCommandId() const { return commandId; }
    uint32_t GetFlags() const { return flags; }
    void SetFlags(uint32_t f) { flags = f; }
    bool IsDisabled() const { return flags & kFWOpDisabled; }
    void SetDisabled(bool on) { flags = on ? flags | kFWOpDisabled : flags & ~kFWOpDisabled; }
    bool IsChecked() const { return flags & kFWOpChecked; }
    void SetChecked(bool on) { flags = on ? flags | kFWOpChecked : flags & ~kFWOpChecked; }
    uint8_t GetKeyChar() const { return keyChar; }
    uint16_t GetKeyModifiers() const { return keyModifiers; }
    int32_t GetPictureId1() const { return pictureId1; }
    int32_t GetPictureId2() const { return pictureId2; }
    // The pictures, loaded from their 'PICT' ids through the shared cache; null when none or missing.
    DiskImage* GetPicture1() const { return picture1; }
    DiskImage* GetPicture2() const { return picture2; }
    FWOpCallback GetPerform() const { return perform; }
    FWOpMenu* GetParent() const { return parent; }
    FWUserOp* GetNextSibling() const { return nextSibling; }
    uint32_t GetHash() const { return hash; }
    uint16_t GetStatus() const { return status; }
    void SetStatus(uint16_t value) { status = value; }
    FWRect displayRect;
    uint32_t displayWord = 0;

protected:
    friend class FWOpMenu;
    void ReleaseOwnPictures(const DiskImage* keep1, const DiskImage* keep2);
    FWDynamicString text;
    int32_t commandId;
    uint32_t flags;
    int32_t pictureId1;
    DiskImage* picture1 = nullptr;   // owned (one cache reference) unless kFWOpPicturesBorrowed
    int32_t pictureId2;
    DiskImage* picture2 = nullptr;
    uint8_t keyChar;
    uint16_t keyModifiers;
    FWOpCallback update;
    FWOpCallback perform;
    FWOpCallback extra;
    FWOpMenu* parent = nullptr;
    FWUserOp* nextSibling = nullptr;
    FWUserOp* previousSibling = nullptr;
    uint32_t hash = 0;
    uint16_t status = 0;
};

class FWOpItem : public FWUserOp {
public:
    FWOpItem(const char* text, int32_t commandId, uint32_t flags, int32_t pictureId1, int32_t pictureId2,
             FWOpCallback update, FWOpCallback perform, FWOpCallback extra, uint8_t keyChar, uint16_t keyModifiers);
    explicit FWOpItem(const FWUserOp& other);
    explicit FWOpItem(const FWOpDescriptor& descriptor);
    void CopyFrom(const FWUserOp& other) override;
};

class FWOpMenu : public FWUserOp {
public:
    FWOpMenu(const char* text, int32_t commandId, uint32_t flags, int32_t pictureId1, int32_t pictureId2,
             FWOpCallback update, FWOpCallback perform, FWOpCallback extra, const FWOpDescriptor* table = nullptr,
             int32_t count = 0);
    explicit FWOpMenu(const FWOpDescriptor& descriptor);
    explicit FWOpMenu(const FWOpMenu& other);   // the direct children become plain items
    ~FWOpMenu() override;                       // deletes the children, last first

    FWUserOp* GetFirstChild() const override { return firstChild; }
    int32_t GetChildCount() const override;
    void CopyFrom(const FWUserOp& other) override;

    FWUserOp* AppendOp(FWUserOp* op);
    void AddItems(const FWOpDescriptor* table, int32_t count);
    int32_t GetCount() const { return GetChildCount(); }
    FWUserOp* GetOpAt(int32_t position) const;
    void EnableOpAt(int32_t position, bool enable);
    void CheckOpAt(int32_t position, bool check);
    void DeleteOpAt(int32_t position);
    // These walk from the first child to the end of the whole tree, past the menu's own items.
    FWUserOp* FindSubOpById(int32_t commandId) const;
    void EnableById(int32_t commandId, bool enable);
    void CheckById(int32_t commandId, bool check);
    FWUserOp* FindMatchingOp(const FWUserOp& op) const;
    void MarkIfNoImages();

private:
    friend class FWUserOp;
    FWUserOp* firstChild = nullptr;
};

class FWMenuMgr {
public:
    FWMenuMgr();
    virtual ~FWMenuMgr();
    FWMenuMgr(const FWMenuMgr&) = delete;
    FWMenuMgr& operator=(const FWMenuMgr&) = delete;

    FWOpMenu* GetRootMenu() const { return root; }
    void SetRootMenu(FWOpMenu* menu);
    void BuildMenuBar();
    void DestroyMenuBar();
    void UpdateAll(uint16_t value);
    void Update(uint16_t value) { UpdateAll(value); }
    bool PerformKey(uint8_t character, uint16_t modifiers);
    bool PerformByPath(const char* path);
    bool HandleMenuMessage(const MSG& message, LRESULT& result);
    FWUserOp* AddItem(const FWString& menuName, const FWOpDescriptor& descriptor);
    bool RemoveById(int32_t commandId);
    void ToggleCheck(FWUserOp* op);
    void EnableMenuBar(bool enable);
    void HiliteTitle(int32_t, bool) {}

    HMENU GetMenuBarHandle() const { return bar; }
    FWUserOp* GetCommand(int32_t nativeId) const;   // null outside the command table

private:
    FWOpMenu* root;
    HMENU bar = nullptr;
    std::vector<FWUserOp*> commands;
    std::map<HMENU, FWOpMenu*> menus;
};

FWMenuMgr* FW_GetMenuMgr();
void FW_DeleteMenuMgr();

// The menu bar of the application's resources ('MENU' 2): the tree of its titles and items, with
// each item's callbacks looked up by command id in the bindings. Returns null for a missing or
// malformed resource.
struct FWCommandBinding {
    int32_t commandId;
    FWOpCallback update;
    FWOpCallback perform;
};
void FW_SetCommandBindings(const std::vector<FWCommandBinding>& bindings);
// The menu tree of a menu resource; null when the data is damaged (a cut record, a depth that skips a level,
// an item that carries the menu bit).
FWOpMenu* FW_ReadMenuResource(const uint8_t* data, int32_t size);
