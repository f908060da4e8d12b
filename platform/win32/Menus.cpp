// Menus of the window layer: entry lists with popups, enable and check states, and window menu bars.
#include "platform/win32/Win32Shell.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct Win32Menu {
    struct Entry {
        UINT flags = 0;            // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
        UINT_PTR id = 0;
        HMENU popup = nullptr;
        std::string text;
    };
    std::vector<Entry> entries;
};

namespace {
std::set<HMENU>& LiveMenus() {
    static auto* menus = new std::set<HMENU>;   // kept for the program's life
    return *menus;
}
std::map<HWND, HMENU>& MenuBars() {
    static auto* bars = new std::map<HWND, HMENU>;
    return *bars;
}

HMENU Make() {
    HMENU menu = new Win32Menu;
    LiveMenus().insert(menu);
    return menu;
}

// The entry an item argument names: by position, or the first entry with that command id found
// in this menu or its submenus.
Win32Menu::Entry* Find(HMENU menu, UINT item, UINT flags) {
    if (!IsMenu(menu)) return nullptr;
    if (flags & MF_BYPOSITION) return item < menu->entries.size() ? &menu->entries[item] : nullptr;
    for (auto& entry : menu->entries) {
        if (!(entry.flags & MF_POPUP) && entry.id == item) return &entry;
        if (entry.flags & MF_POPUP)
            if (Win32Menu::Entry* inner = Find(entry.popup, item, flags)) return inner;
    }
    return nullptr;
}
}  // namespace

HMENU CreateMenu() { return Make(); }
HMENU CreatePopupMenu() { return Make(); }

BOOL IsMenu(HMENU menu) { return menu && LiveMenus().count(menu) ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU menu) {
    if (!IsMenu(menu)) return FALSE;
    for (auto& entry : menu->entries)
        if (entry.flags & MF_POPUP) DestroyMenu(entry.popup);
    LiveMenus().erase(menu);
    for (auto it = MenuBars().begin(); it != MenuBars().end();)
        it = it->second == menu ? MenuBars().erase(it) : std::next(it);
    delete menu;
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text) {
    if (!IsMenu(menu)) return FALSE;
    Win32Menu::Entry entry;
    entry.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP) entry.popup = reinterpret_cast<HMENU>(idOrPopup);
    else entry.id = idOrPopup;
    if (text && !(flags & MF_SEPARATOR)) entry.text = text;
    menu->entries.push_back(entry);
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Win32Menu::Entry* entry = Find(menu, item, flags);
    if (!entry) return 0xFFFFFFFF;
    UINT previous = entry->flags & (MF_GRAYED | MF_DISABLED);
    entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Win32Menu::Entry* entry = Find(menu, item, flags);
    if (!entry) return 0xFFFFFFFF;
    DWORD previous = entry->flags & MF_CHECKED;
    entry->flags = (entry->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL ModifyMenuA(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, const char* text) {
    Win32Menu::Entry* entry = Find(menu, item, flags);
    if (!entry) return FALSE;
    entry->flags = (entry->flags & MF_POPUP) | (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR));
    if (entry->flags & MF_POPUP) {
        if (flags & MF_POPUP) entry->popup = reinterpret_cast<HMENU>(idOrPopup);
    } else {
        entry->id = idOrPopup;
    }
    entry->text = text && !(flags & MF_SEPARATOR) ? text : "";
    return TRUE;
}

int GetMenuItemCount(HMENU menu) { return IsMenu(menu) ? int(menu->entries.size()) : -1; }

int GetMenuStringA(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    Win32Menu::Entry* entry = Find(menu, item, flags);
    if (!entry) return 0;
    int n = int(entry->text.size());
    if (buffer && size > 0) {
        n = std::min(n, size - 1);
        std::memcpy(buffer, entry->text.data(), size_t(n));
        buffer[n] = 0;
    }
    return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Win32Menu::Entry* entry = Find(menu, item, flags);
    return entry ? entry->flags : 0xFFFFFFFF;
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (!IsMenu(menu) || position < 0 || size_t(position) >= menu->entries.size()) return nullptr;
    const auto& entry = menu->entries[size_t(position)];
    return entry.flags & MF_POPUP ? entry.popup : nullptr;
}

UINT GetMenuItemID(HMENU menu, int position) {
    if (!IsMenu(menu) || position < 0 || size_t(position) >= menu->entries.size()) return 0xFFFFFFFF;
    const auto& entry = menu->entries[size_t(position)];
    return entry.flags & (MF_POPUP | MF_SEPARATOR) ? 0xFFFFFFFF : UINT(entry.id);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    if (!IsWindow(hwnd)) return FALSE;
    if (menu) MenuBars()[hwnd] = menu;
    else MenuBars().erase(hwnd);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    auto found = MenuBars().find(hwnd);
    if (found == MenuBars().end()) return nullptr;
    // A window handle may be reused after its window is gone: only a live window has a bar.
    if (!IsWindow(hwnd)) {
        MenuBars().erase(found);
        return nullptr;
    }
    return found->second;
}

BOOL DrawMenuBar(HWND hwnd) { return IsWindow(hwnd); }
