#pragma once
// A form's main menu as designed, written as a table: each item with the submenu it
// belongs to and its design caption. The menu bar is built from the table in its order;
// every item keeps its name as its object name.
#include <QHash>
#include <QString>
#include <span>

class QAction;
class QMenu;
class QMenuBar;

struct MenuEntry {
    const char* name;
    const char* parent; // "" for the menu bar
    const char* caption;
    bool submenu;       // the item opens a submenu of its own
};

struct BuiltMenu {
    QHash<QString, QAction*> items;  // every entry by name (a submenu by its menu action)
    QHash<QString, QMenu*> submenus; // the submenus by name
};

// Fills bar (named MainMenu1, as every form's main menu) from entries; a parent comes
// before its items in the table.
BuiltMenu BuildMenuBar(QMenuBar& bar, std::span<const MenuEntry> entries);
