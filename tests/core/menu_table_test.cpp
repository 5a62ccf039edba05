// The menu bar built from a table: submenus on the bar and inside submenus, items on the
// bar and in submenus, each found by its name as its object name.
#include "core/menu_table.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

constexpr MenuEntry kMenu[] = {
    {"A1", "", "&A", true},
    {"A11", "A1", "A one", false},
    {"B1", "A1", "B", true},
    {"B11", "B1", "B one", false},
    {"A12", "A1", "A two", false},
    {"BAR1", "", "BAR", false},
};

TEST(MenuTable, BuildsTheBarInTableOrderWithNamedItems)
{
    QMainWindow w;
    const BuiltMenu built = BuildMenuBar(*w.menuBar(), kMenu);
    EXPECT_EQ(w.menuBar()->objectName(), QStringLiteral("MainMenu1"));
    ASSERT_EQ(built.items.size(), 6);
    for (const MenuEntry& e : kMenu) {
        SCOPED_TRACE(e.name);
        QAction* a = built.items.value(QLatin1String(e.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), QLatin1String(e.name));
        EXPECT_EQ(a->text(), QLatin1String(e.caption));
        EXPECT_EQ(a->menu() != nullptr, e.submenu);
    }
    ASSERT_EQ(built.submenus.size(), 2);
    QMenu* a1 = built.submenus.value(QStringLiteral("A1"));
    QMenu* b1 = built.submenus.value(QStringLiteral("B1"));
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(a1->objectName(), QStringLiteral("A1"));

    // The bar: A1 and BAR1; A1: A11, B1, A12; B1: B11.
    const QList<QAction*> bar = w.menuBar()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0], a1->menuAction());
    EXPECT_EQ(bar[1], built.items.value(QStringLiteral("BAR1")));
    const QList<QAction*> inA = a1->actions();
    ASSERT_EQ(inA.size(), 3);
    EXPECT_EQ(inA[0]->objectName(), QStringLiteral("A11"));
    EXPECT_EQ(inA[1], b1->menuAction());
    EXPECT_EQ(inA[2]->objectName(), QStringLiteral("A12"));
    ASSERT_EQ(b1->actions().size(), 1);
    EXPECT_EQ(b1->actions()[0]->objectName(), QStringLiteral("B11"));
}

} // namespace
