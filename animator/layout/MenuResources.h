// Menus described by menu resources ('FMNU'): the builder of item tables, the menu bar installed from them,
// popup menus that answer the chosen item's command number, their size, and one item's text.
#pragma once

#include "framework/app/FWMenu.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <deque>
#include <vector>

class FWPopupMenu;

// Texts of one kind of build (menu bar or popups). Entries never move, so a resolved text stays valid for as
// long as the store lives.
struct MenuTextStore {
    std::deque<FWStr<31>> texts;
};

// One built table: the descriptors the framework's menu operations are made from, the index of each entry's text
// in its store until Menu_ResolveTexts, and the submenu tables it owns.
struct MenuItemTable {
    std::vector<FWOpDescriptor> entries;
    std::vector<int32_t> textIndex;
    std::vector<MenuItemTable*> submenus;   // per entry; null for none
};

// Submenus nest at most this deep; a deeper (or cyclic) 'subm' becomes an empty submenu.
inline constexpr int32_t kMenuMaxDepth = 8;

MenuTextStore& Menu_BarTexts();
MenuTextStore& Menu_PopupTexts();

// Reads 'FMNU' menuId into a new table (kept on the list of tables) and stores its entry count. Null, with the
// count untouched, when the resource is missing or has no items. Damaged data keeps the complete items read
// before the damage only. A stored command number of 0 becomes (menuId << 16) + the item's position.
MenuItemTable* Menu_BuildItems(int16_t menuId, MenuTextStore& store, int32_t* count, FWOpCallback update,
                               FWOpCallback perform, bool popup);
MenuItemTable* Menu_BuildItems(int16_t menuId, MenuTextStore& store, int32_t* count, FWOpCallback perform,
                               bool popup);
MenuItemTable* Menu_BuildItems(int16_t menuId, MenuTextStore& store, int32_t* count, bool popup);
// Points every entry's text at the store's text, submenus included; nothing for a null table.
void Menu_ResolveTexts(MenuItemTable* table, int32_t count, MenuTextStore& store);
void Menu_FreeItemTables();
// Appends the text cut to 31 characters and answers its index.
int32_t Menu_AddText(MenuTextStore& store, const FWString& text);

// Builds the menu bar from menu resource menuId and hands it to the menu manager; a missing resource leaves the
// current bar in place.
void Menu_InstallMenuBar(int16_t menuId, FWOpCallback update, FWOpCallback perform);

using PopupSetup = void (*)(FWPopupMenu* popup);
// Runs popup menu menuId at the position (frame-window point) or at the mouse, with the item checked and the
// initial item given (from 1; 0 or less for none). The chosen item's command number, or 0.
int32_t Popup_Show(int16_t menuId, int32_t initialItem, int32_t checkedItem, const FWPoint* position);
int32_t Popup_ShowWithSetup(int16_t menuId, int32_t initialItem, int32_t checkedItem, const FWPoint* position,
                            PopupSetup setup);
bool Popup_GetSize(int16_t menuId, int16_t* width, int16_t* height);
void Popup_GetItemText(FWString& text, int16_t menuId, int32_t item);
// The text of item number item (from 1) without building a menu; false for a number outside the items or data
// that ends early. A separator answers true and leaves the text as it was.
bool Menu_GetItemText(int16_t menuId, int32_t item, FWString& text);
