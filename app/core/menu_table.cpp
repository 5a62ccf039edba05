#include "core/menu_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

BuiltMenu BuildMenuBar(QMenuBar& bar, std::span<const MenuEntry> entries)
{
    BuiltMenu built;
    bar.setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuEntry& e : entries) {
        const QString name = QLatin1String(e.name);
        const QString caption = QString::fromLatin1(e.caption);
        QMenu* parent = *e.parent ? built.submenus.value(QLatin1String(e.parent)) : nullptr;
        QAction* action = nullptr;
        if (e.submenu) {
            QMenu* menu = parent ? parent->addMenu(caption) : bar.addMenu(caption);
            menu->setObjectName(name);
            built.submenus.insert(name, menu);
            action = menu->menuAction();
        } else {
            action = parent ? parent->addAction(caption) : bar.addAction(caption);
        }
        action->setObjectName(name);
        built.items.insert(name, action);
    }
    return built;
}
