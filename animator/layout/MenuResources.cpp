// The 'FMNU' menu builder, menu bar installation, popup menus and item texts.
#include "animator/layout/MenuResources.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/FWPopupMenu.h"
#include "util/ResourceData.h"

#include <memory>

namespace {
std::vector<MenuItemTable*> gTables;

// A cursor over a resource's bytes that reports running out instead of throwing.
struct MenuReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool AtEnd() const { return at >= size; }
    bool U32(uint32_t& v) {
        if (size - at < 4) return false;
        v = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
        at += 4;
        return true;
    }
    bool U8(uint8_t& v) {
        if (at >= size) return false;
        v = data[at++];
        return true;
    }
    bool Skip(size_t n) {
        if (size - at < n) return false;
        at += n;
        return true;
    }
    bool Text(FWString& text) {
        uint8_t n;
        if (!U8(n) || size - at < n) return false;
        text.Assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return true;
    }
};

bool HasText(uint32_t kind) {
    return kind == FourCC("stnd") || kind == FourCC("subm") || kind == FourCC("icon") || kind == FourCC("scon") ||
           kind == FourCC("scut");
}

MenuItemTable* Build(int16_t menuId, MenuTextStore& store, int32_t* count, FWOpCallback update,
                     FWOpCallback perform, bool popup, int32_t depth) {
    ResourceData resource(FourCC("FMNU"), menuId);
    if (!resource.data || resource.length <= 0) return nullptr;
    MenuReader in{resource.data, size_t(resource.length)};
    uint32_t header, stored;
    if (!in.U32(header) || !in.U32(stored) || int32_t(stored) <= 0) return nullptr;

    auto* table = new MenuItemTable;
    gTables.push_back(table);
    // Every record takes at least 12 bytes: no more entries than the data could hold are made.
    const size_t room = (in.size - in.at) / 12;
    const size_t wanted = stored < room ? stored : room;
    table->entries.reserve(wanted);
    for (uint32_t position = 1; position <= stored; ++position) {
        uint32_t command, reserved, kind;
        if (!in.U32(command) || !in.U32(reserved) || !in.U32(kind)) break;
        FWOpDescriptor entry;
        entry.commandId = command ? int32_t(command) : (int32_t(menuId) << 16) + int32_t(position);
        entry.flags = popup ? 6 : 0;
        entry.update = update;
        entry.perform = perform;
        FWStr<255> text;
        MenuItemTable* submenu = nullptr;
        int32_t submenuCount = 0;
        bool complete = true;
        if (kind == FourCC("sept")) {
            text.Set("-");
            entry.flags = kFWOpSeparator;
            entry.update = entry.perform = nullptr;
        } else if (HasText(kind)) {
            complete = in.Text(text);
            if (complete && kind == FourCC("subm")) {
                uint32_t id;
                complete = in.U32(id);
                if (complete) {
                    entry.flags |= kFWOpIsMenu;
                    if (depth < kMenuMaxDepth)
                        submenu = Build(int16_t(id), store, &submenuCount, update, perform, popup, depth + 1);
                }
            } else if (complete && (kind == FourCC("scut") || kind == FourCC("scon"))) {
                uint8_t key;
                complete = in.U8(key) && in.Skip(3);
                entry.keyChar = key;
                entry.keyModifiers = 0x100;
            }
            if (complete && (kind == FourCC("icon") || kind == FourCC("scon"))) {
                uint32_t image;
                complete = in.U32(image) && in.Skip(4);
                entry.pictureId1 = int32_t(image);
            }
        }
        if (!complete) break;   // a record cut short is not an item
        table->entries.push_back(entry);
        table->textIndex.push_back(Menu_AddText(store, text));
        table->submenus.push_back(submenu);
        table->entries.back().subCount = submenuCount;
    }
    *count = int32_t(table->entries.size());
    return table;
}

FWOpMenu* MakeMenu(const char* text, int32_t number, MenuItemTable* table, int32_t count) {
    Menu_ResolveTexts(table, count, Menu_PopupTexts());
    return new FWOpMenu(text, number, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr,
                        count > 0 ? table->entries.data() : nullptr, count);
}
}  // namespace

MenuTextStore& Menu_BarTexts() {
    static MenuTextStore store;
    return store;
}
MenuTextStore& Menu_PopupTexts() {
    static MenuTextStore store;
    return store;
}

int32_t Menu_AddText(MenuTextStore& store, const FWString& text) {
    store.texts.emplace_back();
    store.texts.back().Assign(text.GetText(), text.GetLength() < 31 ? text.GetLength() : 31);
    return int32_t(store.texts.size() - 1);
}

MenuItemTable* Menu_BuildItems(int16_t menuId, MenuTextStore& store, int32_t* count, FWOpCallback update,
                               FWOpCallback perform, bool popup) {
    int32_t n = 0;
    MenuItemTable* table = Build(menuId, store, &n, update, perform, popup, 0);
    if (!table || n == 0) return nullptr;   // an empty table stays on the list until it is freed
    *count = n;
    return table;
}
MenuItemTable* Menu_BuildItems(int16_t menuId, MenuTextStore& store, int32_t* count, FWOpCallback perform,
                               bool popup) {
    return Menu_BuildItems(menuId, store, count, nullptr, perform, popup);
}
MenuItemTable* Menu_BuildItems(int16_t menuId, MenuTextStore& store, int32_t* count, bool popup) {
    return Menu_BuildItems(menuId, store, count, nullptr, nullptr, popup);
}

void Menu_ResolveTexts(MenuItemTable* table, int32_t count, MenuTextStore& store) {
    if (!table) return;
    for (int32_t i = 0; i < count && i < int32_t(table->entries.size()); ++i) {
        const int32_t index = table->textIndex[i];
        table->entries[i].text = index >= 0 && index < int32_t(store.texts.size()) ? store.texts[index].GetText() : "";
        if (MenuItemTable* sub = table->submenus[i]) {
            Menu_ResolveTexts(sub, table->entries[i].subCount, store);
            table->entries[i].subTable = sub->entries.data();
        }
    }
}

void Menu_FreeItemTables() {
    for (MenuItemTable* table : gTables) delete table;
    gTables.clear();
}

void Menu_InstallMenuBar(int16_t menuId, FWOpCallback update, FWOpCallback perform) {
    int32_t count = 0;
    MenuItemTable* table = Menu_BuildItems(menuId, Menu_BarTexts(), &count, update, perform, false);
    if (table) {
        Menu_ResolveTexts(table, count, Menu_BarTexts());
        FW_GetMenuMgr()->SetRootMenu(new FWOpMenu(table->entries[0]));
    }
    Menu_FreeItemTables();
}

int32_t Popup_Show(int16_t menuId, int32_t initialItem, int32_t checkedItem, const FWPoint* position) {
    return Popup_ShowWithSetup(menuId, initialItem, checkedItem, position, nullptr);
}

int32_t Popup_ShowWithSetup(int16_t menuId, int32_t initialItem, int32_t checkedItem, const FWPoint* position,
                            PopupSetup setup) {
    int32_t count = 0;
    MenuItemTable* table = Menu_BuildItems(menuId, Menu_PopupTexts(), &count, true);
    if (!table) {
        Menu_FreeItemTables();
        return 0;
    }
    FWPopupMenu popup(MakeMenu("", menuId, table, count), true);
    Menu_FreeItemTables();
    FWPoint point;
    if (position) {
        popup.SetPlacement(0);
        point = *position;
    } else {
        popup.SetPlacement(1);
        FW_GetMouse(point);
    }
    if (checkedItem > 0) popup.GetOpMenu()->CheckOpAt(checkedItem - 1, true);
    if (setup) setup(&popup);
    FWUserOp* chosen = nullptr;
    const int32_t index = popup.Track(point, initialItem > 0 ? initialItem - 1 : -1, &chosen);
    return index == -1 || !chosen ? 0 : chosen->GetCommandId();
}

bool Popup_GetSize(int16_t menuId, int16_t* width, int16_t* height) {
    int32_t count = 0;
    MenuItemTable* table = Menu_BuildItems(menuId, Menu_PopupTexts(), &count, true);
    if (!table) {
        Menu_FreeItemTables();
        return false;
    }
    FWPopupMenu popup(MakeMenu("", menuId, table, count), true);
    Menu_FreeItemTables();
    int16_t w = 0, h = 0;
    popup.GetSize(w, h);
    if (DiskImage* arrow = DiskImage::Acquire(700, FourCC("argb"))) {
        w = int16_t(w + arrow->Width() + 4);
        DiskImage::Release(arrow);
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

void Popup_GetItemText(FWString& text, int16_t menuId, int32_t item) {
    FWStr<255> found;
    if (Menu_GetItemText(menuId, item, found)) text.AssignString(found);
}

bool Menu_GetItemText(int16_t menuId, int32_t item, FWString& text) {
    ResourceData resource(FourCC("FMNU"), menuId);
    if (!resource.data || resource.length <= 0) return false;
    MenuReader in{resource.data, size_t(resource.length)};
    uint32_t header, count;
    if (!in.U32(header) || !in.U32(count)) return false;
    if (item <= 0 || int64_t(item) > int64_t(count) + 1) return false;
    FWStr<255> scratch;
    for (int32_t i = 1; i < item; ++i) {
        uint32_t kind;
        if (in.AtEnd() || !in.Skip(8) || !in.U32(kind)) return false;
        if (!HasText(kind)) continue;
        if (!in.Text(scratch)) return false;
        const size_t extra = kind == FourCC("subm") || kind == FourCC("scut") ? 4
                             : kind == FourCC("icon")                         ? 8
                             : kind == FourCC("scon")                         ? 12
                                                                              : 0;
        if (!in.Skip(extra)) return false;
    }
    uint32_t kind;
    if (!in.Skip(8) || !in.U32(kind)) return false;
    if (!HasText(kind)) return true;
    if (!in.Text(scratch)) return false;
    text.AssignString(scratch);
    return true;
}
