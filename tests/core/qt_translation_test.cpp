#include "core/qt_translation.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Qt's word on a dialog's Cancel button.
QString cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

TEST(QtTranslation, QtsOwnWordsFollowTheLanguage)
{
    testsupport::TempFolder programFolder; // holds no translation: Qt's own are taken
    ASSERT_TRUE(InstallQtTranslation(0, programFolder.folder()));
    const QString czech = cancel();
    EXPECT_NE(czech, "Cancel");
    ASSERT_TRUE(InstallQtTranslation(2, programFolder.folder()));
    EXPECT_NE(cancel(), "Cancel");
    EXPECT_NE(cancel(), czech);
    EXPECT_TRUE(InstallQtTranslation(1, programFolder.folder()));
    EXPECT_EQ(cancel(), "Cancel");
}

} // namespace
