// User operations, menus, the menu manager and the native menu bar.
#include "framework/app/FWMenu.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/DiskImage.h"
#include "framework/util/FWUtilities.h"
#include "platform/win32/Win32Shell.h"

#include <cstring>
#include <string>

namespace {
FWMenuMgr* gMenuMgr = nullptr;

uint32_t HashOf(const FWString& text) {
    return text.IsEmpty() ? 0 : FWU_HashString(text.GetText(), text.GetLength());
}

bool ActiveWindowIsModal() {
    FWAppWindow* active = FW_GetEventDispatcher()->GetActiveWindow();
    return active && active->GetKind() == kFWModalDialogKind;
}

// Positions count the operations met at depth 1: the menu title an operation lies under.
FWUserOp* Walk(FWUserOp* start, int32_t* position, bool (*match)(const FWUserOp*, const void*), const void* key) {
    if (position) *position = -1;
    int32_t depth = 0;
    for (FWUserOp* op = start; op; op = op->Next(nullptr, &depth)) {
        if (depth == 1 && position) ++*position;
        if (match(op, key)) return op;
    }
    return nullptr;
}

std::vector<FWCommandBinding>& Bindings() {
    static auto* bindings = new std::vector<FWCommandBinding>{
        {1, FW_UpdateNewCommand, FW_NewCommand},
        {2, FW_UpdateOpenCommand, FW_OpenCommand},
        {3, FW_UpdateCloseCommand, FW_CloseCommand},
        {4, FW_UpdateSaveCommand, FW_SaveCommand},
        {5, FW_UpdateSaveAsCommand, FW_SaveAsCommand},
        {6, FW_UpdateSaveACopyCommand, FW_SaveACopyCommand},
        {7, FW_UpdateQuitCommand, FW_QuitCommand},
        {14, FW_UpdateEditCommand14, FW_DoEditCommand14},
        {15, FW_UpdateEditCommand15, FW_DoEditCommand15},
        {16, FW_UpdateEditCommand16, FW_DoEditCommand16},
        {17, FW_UpdateEditCommand17, FW_DoEditCommand17},
        {18, FW_UpdateEditCommand18, FW_DoEditCommand18},
        {19, FW_UpdateEditCommand19, FW_DoEditCommand19},
    };
    return *bindings;
}
}  // namespace

// ---- operations -----------------------------------------------------------------------------------

FWUserOp::FWUserOp(const char* text, int32_t commandId, uint32_t flags, int32_t pictureId1, int32_t pictureId2,
                   uint8_t keyChar, uint16_t keyModifiers, FWOpCallback update, FWOpCallback perform,
                   FWOpCallback extra)
    : text(text ? text : ""), commandId(commandId), flags(flags & kFWOpSeparator ? flags | kFWOpDisabled : flags),
      pictureId1(pictureId1), pictureId2(pictureId2), keyChar(keyChar), keyModifiers(keyModifiers), update(update),
      perform(perform), extra(extra) {
    hash = HashOf(this->text);
    // The pictures loaded here are the operation's own, whatever flags it was given (a copied menu
    // brings its source's flags): a borrowed mark would keep them from ever being released.
    this->flags &= ~kFWOpPicturesBorrowed;
    if (pictureId1 != 0) picture1 = DiskImage::Acquire(pictureId1, FW_FourCC("PICT"));
    if (pictureId2 != 0) picture2 = DiskImage::Acquire(pictureId2, FW_FourCC("PICT"));
}

FWUserOp::~FWUserOp() {
    Unlink();
    ReleaseOwnPictures(nullptr, nullptr);
}

void FWUserOp::ReleaseOwnPictures(const DiskImage* keep1, const DiskImage* keep2) {
    if (!(flags & kFWOpPicturesBorrowed)) {
        // A picture handed straight back is kept (its reference is not given up while still in use).
        for (DiskImage* picture : {picture1, picture2})
            if (picture && picture != keep1 && picture != keep2) DiskImage::Release(picture);
    }
    picture1 = picture2 = nullptr;
}

void FWUserOp::CopyFrom(const FWUserOp& other) {
    SetText(other.text);
    commandId = other.commandId;
    SetImages(other.pictureId1, other.picture1, other.pictureId2, other.picture2);
    flags = other.flags | kFWOpPicturesBorrowed;
    keyChar = other.keyChar;
    keyModifiers = other.keyModifiers;
    update = other.update;
    perform = other.perform;
    extra = other.extra;
    displayRect = other.displayRect;
    displayWord = other.displayWord;
    Unlink();
}

void FWUserOp::SetText(const FWString& newText) {
    if (text.IsEqual(newText)) return;
    text.AssignString(newText);
    flags |= kFWOpTextChanged;
    hash = HashOf(text);
}

void FWUserOp::SetText(const char* newText) {
    FWDynamicString t(newText ? newText : "");
    SetText(t);
}

void FWUserOp::SetImages(int32_t id1, DiskImage* p1, int32_t id2, DiskImage* p2) {
    ReleaseOwnPictures(p1, p2);
    pictureId1 = id1;
    picture1 = p1;
    pictureId2 = id2;
    picture2 = p2;
    flags |= kFWOpPicturesBorrowed;
}

void FWUserOp::UpdateFrom(const FWUserOp& other) {
    SetText(other.text);
    SetImages(other.pictureId1, other.picture1, other.pictureId2, other.picture2);
    commandId = other.commandId;
    if (other.update) update = other.update;
    if (other.perform) perform = other.perform;
    if (other.extra) extra = other.extra;
}

void FWUserOp::Unlink() {
    if (parent && parent->firstChild == this) parent->firstChild = nextSibling;
    if (previousSibling) previousSibling->nextSibling = nextSibling;
    if (nextSibling) nextSibling->previousSibling = previousSibling;
    parent = nullptr;
    nextSibling = previousSibling = nullptr;
}

void FWUserOp::InsertAfter(FWUserOp* sibling) {
    if (!sibling || sibling == this) return;
    Unlink();
    parent = sibling->parent;
    previousSibling = sibling;
    nextSibling = sibling->nextSibling;
    if (nextSibling) nextSibling->previousSibling = this;
    sibling->nextSibling = this;
}

void FWUserOp::InsertBefore(FWUserOp* sibling) {
    if (!sibling || sibling == this) return;
    Unlink();
    parent = sibling->parent;
    nextSibling = sibling;
    previousSibling = sibling->previousSibling;
    if (previousSibling) previousSibling->nextSibling = this;
    else if (parent) parent->firstChild = this;
    sibling->previousSibling = this;
}

FWUserOp* FWUserOp::Next(const FWUserOp* stop, int32_t* depth) const {
    if (FWUserOp* child = GetFirstChild()) {
        if (depth) ++*depth;
        return child;
    }
    const FWUserOp* op = this;
    while (op) {
        if (op == stop) return nullptr;
        if (op->nextSibling) return op->nextSibling;
        op = op->parent;
        if (op == stop) return nullptr;
        if (depth) --*depth;
    }
    return nullptr;
}

FWUserOp* FWUserOp::FindById(FWUserOp* start, int32_t id, int32_t* position) {
    return Walk(start, position, [](const FWUserOp* op, const void* key) {
        return op->commandId == *static_cast<const int32_t*>(key);
    }, &id);
}

FWUserOp* FWUserOp::FindByKey(FWUserOp* start, uint8_t key, uint16_t modifiers, int32_t* position) {
    struct Key { uint8_t c; uint16_t m; } k{key, uint16_t(modifiers & 0x1F00)};
    return Walk(start, position, [](const FWUserOp* op, const void* p) {
        const Key* k = static_cast<const Key*>(p);
        return op->keyChar == k->c && op->keyModifiers == k->m;
    }, &k);
}

FWUserOp* FWUserOp::FindByPath(FWUserOp* start, const char* path, int32_t* position) {
    if (position) *position = -1;
    if (!start || !path) return nullptr;
    std::string text(path, strnlen(path, 511));
    std::vector<std::string> names;
    for (size_t from = 0;;) {
        size_t colon = text.find(':', from);
        names.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    int32_t depth = 0;
    int32_t titles = -1;
    FWUserOp* op = start;
    for (size_t i = 0; i < names.size(); ++i) {
        FWDynamicString name(names[i].c_str());
        const uint32_t h = HashOf(name);
        // The walk goes on from where the previous name matched, that operation compared first.
        for (; op; op = op->Next(nullptr, &depth)) {
            if (depth == 1 && (i == 0 || op != start)) ++titles;
            if (op->hash == h && op->text.IsEqual(name)) break;
        }
        if (!op) return nullptr;
        start = op;
    }
    if (position) *position = titles;
    return op;
}

std::vector<FWUserOp*> FWUserOp::FindAllByName(FWUserOp* start, const char* path) {
    std::vector<FWUserOp*> found;
    if (!path) return found;
    std::string first(path, strnlen(path, 511));
    first = first.substr(0, first.find(':'));
    FWDynamicString name(first.c_str());
    for (FWUserOp* op = start; op; op = op->Next(nullptr, nullptr))
        if (op->text.IsEqual(name)) found.push_back(op);
    return found;
}

void FWUserOp::GetMenuLabel(const FWUserOp* op, FWString& label) {
    label.AssignString(op->text);
    if (op->keyChar != 0 && (op->keyModifiers & 0x100)) {
        label.AppendCString("\tCtrl+");
        if (op->keyModifiers & 0x800) label.AppendCString("Alt+");
        if ((op->keyModifiers & 0x200) && !(op->keyChar >= 'A' && op->keyChar <= 'Z')) label.AppendCString("Shift+");
        label.AppendChar(char(op->keyChar));
    } else if (op->keyChar == 27) {
        label.AppendCString("\tEsc");
    }
}

bool FWUserOp::IsGrayed(const FWUserOp* op) {
    if (!op->IsDisabled()) return op->parent && op->parent->IsDisabled();
    return op->parent && op->parent->parent;
}

FWOpItem::FWOpItem(const char* text, int32_t commandId, uint32_t flags, int32_t pictureId1, int32_t pictureId2,
                   FWOpCallback update, FWOpCallback perform, FWOpCallback extra, uint8_t keyChar, uint16_t keyModifiers)
    : FWUserOp(text, commandId, flags & ~kFWOpIsMenu, pictureId1, pictureId2, keyChar, keyModifiers, update, perform,
               extra) {}

FWOpItem::FWOpItem(const FWUserOp& other) : FWUserOp("", 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr) {
    CopyFrom(other);
}

// The menu bit belongs to the class: an item never carries it, whatever the flags it was given, because code
// that finds the bit treats the op as a menu.
FWOpItem::FWOpItem(const FWOpDescriptor& d)
    : FWUserOp(d.text, d.commandId, uint32_t(d.flags) & ~kFWOpIsMenu, d.pictureId1, d.pictureId2, d.keyChar, d.keyModifiers,
               d.update, d.perform, d.extra) {}

void FWOpItem::CopyFrom(const FWUserOp& other) {
    FWUserOp::CopyFrom(other);
    flags &= ~kFWOpIsMenu;
}

FWOpMenu::FWOpMenu(const char* text, int32_t commandId, uint32_t flags, int32_t pictureId1, int32_t pictureId2,
                   FWOpCallback update, FWOpCallback perform, FWOpCallback extra, const FWOpDescriptor* table,
                   int32_t count)
    : FWUserOp(text, commandId, flags | kFWOpIsMenu, pictureId1, pictureId2, 0, 0, update, perform, extra) {
    if (table && count > 0) {
        AddItems(table, count);
        if (!(flags & kFWOpNoImages)) MarkIfNoImages();
    }
}

FWOpMenu::FWOpMenu(const FWOpDescriptor& d)
    : FWOpMenu(d.text, d.commandId, uint32_t(d.flags), d.pictureId1, d.pictureId2, d.update, d.perform, d.extra,
               d.subTable, d.subCount) {
    keyChar = d.keyChar;
    keyModifiers = d.keyModifiers;
}

FWOpMenu::FWOpMenu(const FWOpMenu& other)
    : FWUserOp(other.text.GetText(), other.commandId, other.flags | kFWOpIsMenu, other.pictureId1, other.pictureId2,
               other.keyChar, other.keyModifiers, other.update, other.perform, other.extra) {
    for (FWUserOp* child = other.firstChild; child; child = child->nextSibling) AppendOp(new FWOpItem(*child));
}

FWOpMenu::~FWOpMenu() {
    FWUserOp* last = firstChild;
    while (last && last->nextSibling) last = last->nextSibling;
    while (last) {
        FWUserOp* previous = last->previousSibling;
        delete last;
        last = previous;
    }
}

int32_t FWOpMenu::GetChildCount() const {
    int32_t n = 0;
    for (FWUserOp* child = firstChild; child; child = child->nextSibling) ++n;
    return n;
}

void FWOpMenu::CopyFrom(const FWUserOp& other) {
    FWUserOp::CopyFrom(other);
    while (firstChild) delete firstChild;
}

FWUserOp* FWOpMenu::AppendOp(FWUserOp* op) {
    if (!op) return op;
    op->Unlink();
    op->parent = this;
    if (!firstChild) {
        firstChild = op;
        return op;
    }
    FWUserOp* last = firstChild;
    while (last->nextSibling) last = last->nextSibling;
    last->nextSibling = op;
    op->previousSibling = last;
    return op;
}

void FWOpMenu::AddItems(const FWOpDescriptor* table, int32_t count) {
    for (int32_t i = 0; table && i < count; ++i) {
        if (table[i].subTable && table[i].subCount > 0) AppendOp(new FWOpMenu(table[i]));
        else AppendOp(new FWOpItem(table[i]));
    }
}

FWUserOp* FWOpMenu::GetOpAt(int32_t position) const {
    if (position < 0) return nullptr;
    FWUserOp* child = firstChild;
    for (int32_t i = 0; child && i < position; ++i) child = child->nextSibling;
    return child;
}

void FWOpMenu::EnableOpAt(int32_t position, bool enable) {
    if (FWUserOp* op = GetOpAt(position)) op->SetDisabled(!enable);
}

void FWOpMenu::CheckOpAt(int32_t position, bool check) {
    if (FWUserOp* op = GetOpAt(position)) op->SetChecked(check);
}

void FWOpMenu::DeleteOpAt(int32_t position) { delete GetOpAt(position); }

FWUserOp* FWOpMenu::FindSubOpById(int32_t id) const { return firstChild ? FindById(firstChild, id) : nullptr; }

void FWOpMenu::EnableById(int32_t id, bool enable) {
    if (FWUserOp* op = FindSubOpById(id)) op->SetDisabled(!enable);
}

void FWOpMenu::CheckById(int32_t id, bool check) {
    if (FWUserOp* op = FindSubOpById(id)) op->SetChecked(check);
}

FWUserOp* FWOpMenu::FindMatchingOp(const FWUserOp& match) const {
    for (FWUserOp* op = firstChild; op; op = op->Next(nullptr, nullptr))
        if (op->perform == match.perform && op->picture1 == match.picture1 && op->pictureId1 == match.pictureId1)
            return op;
    return nullptr;
}

void FWOpMenu::MarkIfNoImages() {
    for (FWUserOp* child = firstChild; child; child = child->nextSibling)
        if (child->pictureId1 != 0) return;
    flags |= kFWOpNoImages;
}

// ---- the manager ----------------------------------------------------------------------------------

FWMenuMgr::FWMenuMgr() : root(new FWOpMenu("Root", 0, 0, 0, 0, nullptr, nullptr, nullptr)) {}

FWMenuMgr::~FWMenuMgr() {
    DestroyMenuBar();
    delete root;
}

FWMenuMgr* FW_GetMenuMgr() {
    if (!gMenuMgr) gMenuMgr = new FWMenuMgr;
    return gMenuMgr;
}

void FW_DeleteMenuMgr() {
    delete gMenuMgr;
    gMenuMgr = nullptr;
}

void FWMenuMgr::SetRootMenu(FWOpMenu* menu) {
    if (menu == root || !menu) return;
    delete root;
    root = menu;
    BuildMenuBar();
}

void FWMenuMgr::DestroyMenuBar() {
    commands.clear();
    menus.clear();
    if (bar) {
        if (HWND frame = FW_GetFrameWindow(); frame && GetMenu(frame) == bar) SetMenu(frame, nullptr);
        DestroyMenu(bar);   // submenus go with it
    }
    bar = nullptr;
}

void FWMenuMgr::BuildMenuBar() {
    DestroyMenuBar();
    bar = CreateMenu();
    if (!bar) return;
    menus[bar] = root;
    std::map<const FWOpMenu*, HMENU> native{{root, bar}};
    for (FWUserOp* op = root->Next(root, nullptr); op; op = op->Next(root, nullptr)) {
        auto parentMenu = native.find(op->GetParent());
        if (parentMenu == native.end()) continue;
        const UINT grey = FWUserOp::IsGrayed(op) ? MF_GRAYED : 0;
        if (op->GetFlags() & kFWOpIsMenu) {
            HMENU popup = CreatePopupMenu();
            if (!popup) continue;
            native[static_cast<FWOpMenu*>(op)] = popup;
            menus[popup] = static_cast<FWOpMenu*>(op);
            AppendMenuA(parentMenu->second, MF_POPUP | grey, UINT_PTR(popup), op->GetText().GetText());
        } else if (op->GetFlags() & kFWOpSeparator) {
            AppendMenuA(parentMenu->second, MF_SEPARATOR | MF_GRAYED, 0, nullptr);
        } else {
            FWDynamicString label;
            FWUserOp::GetMenuLabel(op, label);
            AppendMenuA(parentMenu->second, MF_STRING | grey | (op->IsChecked() ? MF_CHECKED : 0), commands.size(),
                        label.GetText());
            commands.push_back(op);
        }
    }
    if (HWND frame = FW_GetFrameWindow()) {
        SetMenu(frame, bar);
        DrawMenuBar(frame);
    }
}

void FWMenuMgr::UpdateAll(uint16_t value) {
    const bool modal = ActiveWindowIsModal();
    for (FWUserOp* op = root; op; op = op->Next(nullptr, nullptr)) {
        op->SetStatus(value);
        if (!modal || (op->GetFlags() & kFWOpNoImages)) op->Update();
        else op->SetDisabled(true);
    }
}

void FWMenuMgr::ToggleCheck(FWUserOp* op) {
    if (op && (op->GetFlags() & kFWOpCheckable) && !op->IsDisabled()) op->SetChecked(!op->IsChecked());
}

bool FWMenuMgr::PerformKey(uint8_t character, uint16_t modifiers) {
    if (!root) return false;
    UpdateAll(0);
    if (character >= 'a' && character <= 'z') character = uint8_t(character - 32);
    int32_t position = -1;
    FWUserOp* op = FWUserOp::FindByKey(root, character, modifiers, &position);
    if (!op || op->IsDisabled()) return false;
    ToggleCheck(op);
    if (op->GetPerform()) {
        HiliteTitle(position, true);
        op->Perform();
        HiliteTitle(position, false);
    }
    return true;
}

bool FWMenuMgr::PerformByPath(const char* path) {
    if (!root) return false;
    UpdateAll(0);
    int32_t position = -1;
    FWUserOp* op = FWUserOp::FindByPath(root, path, &position);
    if (!op || op->IsDisabled()) return false;
    ToggleCheck(op);
    if (op->GetPerform()) {
        HiliteTitle(position, true);
        op->SetStatus(0);
        op->Perform();
        HiliteTitle(position, false);
    }
    return true;
}

FWUserOp* FWMenuMgr::GetCommand(int32_t nativeId) const {
    return nativeId >= 0 && size_t(nativeId) < commands.size() ? commands[size_t(nativeId)] : nullptr;
}

bool FWMenuMgr::HandleMenuMessage(const MSG& message, LRESULT& result) {
    if (message.message == WM_COMMAND) {
        const int32_t id = int16_t(LOWORD(message.wParam));
        FWUserOp* op = GetCommand(id);
        if (!op) return false;
        ToggleCheck(op);
        op->Perform();
        result = 0;
        return true;
    }
    if (message.message == WM_INITMENUPOPUP) {
        if (HIWORD(uintptr_t(message.lParam)) != 0) return false;
        result = 0;
        HMENU opened = reinterpret_cast<HMENU>(message.wParam);
        auto found = menus.find(opened);
        if (found == menus.end()) return true;
        UpdateAll(0);
        const bool modalGrey = ActiveWindowIsModal() && (found->second->GetFlags() & kFWOpNoImages);
        UINT position = 0;
        for (FWUserOp* op = found->second->GetFirstChild(); op; op = op->GetNextSibling(), ++position) {
            if (position >= UINT(GetMenuItemCount(opened))) break;
            const bool grey = modalGrey || FWUserOp::IsGrayed(op);
            EnableMenuItem(opened, position, MF_BYPOSITION | (grey ? MF_GRAYED : MF_ENABLED));
            if (op->GetFlags() & kFWOpCheckable)
                CheckMenuItem(opened, position, MF_BYPOSITION | (op->IsChecked() ? MF_CHECKED : MF_UNCHECKED));
            if (op->GetFlags() & kFWOpTextChanged) {
                FWDynamicString label;
                FWUserOp::GetMenuLabel(op, label);
                const UINT state = GetMenuState(opened, position, MF_BYPOSITION);
                const UINT_PTR id = (op->GetFlags() & kFWOpIsMenu) ? UINT_PTR(GetSubMenu(opened, int(position)))
                                                                   : GetMenuItemID(opened, int(position));
                ModifyMenuA(opened, position, MF_BYPOSITION | (state & (MF_GRAYED | MF_CHECKED | MF_POPUP)), id,
                            label.GetText());
                op->SetFlags(op->GetFlags() & ~kFWOpTextChanged);
            }
        }
        return true;
    }
    return false;
}

FWUserOp* FWMenuMgr::AddItem(const FWString& menuName, const FWOpDescriptor& descriptor) {
    for (FWUserOp* title = root->GetFirstChild(); title; title = title->GetNextSibling()) {
        if (!title->GetText().IsEqual(menuName) || !(title->GetFlags() & kFWOpIsMenu)) continue;
        FWUserOp* item = static_cast<FWOpMenu*>(title)->AppendOp(new FWOpItem(descriptor));
        BuildMenuBar();
        return item;
    }
    return nullptr;
}

bool FWMenuMgr::RemoveById(int32_t commandId) {
    FWUserOp* op = FWUserOp::FindById(root, commandId);
    if (!op || op == root) return false;
    op->Unlink();
    BuildMenuBar();
    delete op;
    return true;
}

void FWMenuMgr::EnableMenuBar(bool enable) {
    for (FWUserOp* title = root->GetFirstChild(); title; title = title->GetNextSibling()) title->SetDisabled(!enable);
    UpdateAll(0);
}

// ---- menus from resources -------------------------------------------------------------------------

void FW_SetCommandBindings(const std::vector<FWCommandBinding>& bindings) {
    for (const FWCommandBinding& b : bindings) {
        bool replaced = false;
        for (FWCommandBinding& existing : Bindings())
            if (existing.commandId == b.commandId) {
                existing = b;
                replaced = true;
            }
        if (!replaced) Bindings().push_back(b);
    }
}

// 'MENU' records, one per operation in walk order: depth (1 for a title), key character, key
// modifiers (16-bit), command id (32-bit), flags (32-bit), then the text ending in a zero byte; all
// big-endian. An operation followed by a deeper one is a menu.
FWOpMenu* FW_ReadMenuResource(const uint8_t* data, int32_t size) {
    struct Record {
        int depth;
        uint8_t key;
        uint16_t modifiers;
        int32_t id;
        uint32_t flags;
        std::string text;
    };
    constexpr int32_t kFixedBytes = 1 + 1 + 2 + 4 + 4;
    std::vector<Record> records;
    int32_t at = 0;
    int previousDepth = 0;
    while (data && at < size) {
        if (size - at < kFixedBytes + 1) return nullptr;
        Record r;
        const uint8_t* p = data + at;
        r.depth = p[0];
        r.key = p[1];
        r.modifiers = uint16_t(p[2] << 8 | p[3]);
        r.id = int32_t(uint32_t(p[4]) << 24 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7]);
        r.flags = uint32_t(p[8]) << 24 | uint32_t(p[9]) << 16 | uint32_t(p[10]) << 8 | p[11];
        const uint8_t* textStart = p + kFixedBytes;
        const void* end = std::memchr(textStart, 0, size_t(size - at - kFixedBytes));
        if (!end || r.depth < 1 || r.depth > previousDepth + 1) return nullptr;
        r.text.assign(reinterpret_cast<const char*>(textStart), static_cast<const uint8_t*>(end) - textStart);
        at += kFixedBytes + int32_t(r.text.size()) + 1;
        previousDepth = r.depth;
        records.push_back(std::move(r));
    }
    // Only a record that items follow one level deeper is a menu; the menu bit on any other is damage.
    for (size_t i = 0; i < records.size(); ++i) {
        const bool isMenu = i + 1 < records.size() && records[i + 1].depth > records[i].depth;
        if ((records[i].flags & kFWOpIsMenu) != 0 && !isMenu) return nullptr;
    }
    auto* root = new FWOpMenu("Root", 0, 0, 0, 0, nullptr, nullptr, nullptr);
    std::vector<FWOpMenu*> parents{root};
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        parents.resize(size_t(r.depth));
        FWOpCallback update = nullptr, perform = nullptr;
        for (const FWCommandBinding& b : Bindings())
            if (b.commandId == r.id && r.id != 0) {
                update = b.update;
                perform = b.perform;
            }
        const bool isMenu = i + 1 < records.size() && records[i + 1].depth > r.depth;
        if (isMenu) {
            auto* menu = new FWOpMenu(r.text.c_str(), r.id, r.flags, 0, 0, update, perform, nullptr);
            parents.back()->AppendOp(menu);
            parents.push_back(menu);
        } else {
            uint8_t key = r.key >= 'a' && r.key <= 'z' ? uint8_t(r.key - 32) : r.key;
            parents.back()->AppendOp(new FWOpItem(r.text.c_str(), r.id, r.flags, 0, 0, update, perform, nullptr, key,
                                                  r.modifiers));
        }
    }
    return root;
}
