#include "core/qt_translation.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDate>
#include <string>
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

// Dates in the user's language: the system's locale when it has one, the loaded
// language's when the system's is C or POSIX (no locale set).
TEST(QtTranslation, DatesFollowTheSystemOrWithoutOneTheLanguage)
{
    const QDate day(2027, 1, 4);
    const struct {
        QLocale system;
        int language;
        QLocale::Language expected;
    } cases[] = {
        {QLocale::c(), 0, QLocale::Czech},
        {QLocale::c(), 1, QLocale::English},
        {QLocale::c(), 2, QLocale::Croatian},
        {QLocale(QStringLiteral("POSIX")), 2, QLocale::Croatian},
        {QLocale(QLocale::German, QLocale::Germany), 0, QLocale::German},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, QLocale::English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system.name().toStdString() + " " + std::to_string(c.language));
        const QLocale l = DateLocaleFor(c.system, c.language);
        EXPECT_EQ(l.language(), c.expected);
        EXPECT_FALSE(l.toString(day, QLocale::ShortFormat).contains(QStringLiteral("Jan")));
    }
    EXPECT_EQ(DateLocaleFor(QLocale::c(), 0).toString(day, QLocale::ShortFormat),
              QLocale(QLocale::Czech, QLocale::CzechRepublic).toString(day, QLocale::ShortFormat));
    EXPECT_EQ(DateLocaleFor(QLocale(QLocale::English, QLocale::UnitedStates), 2).toString(day, QLocale::ShortFormat),
              QStringLiteral("1/4/27"));

    // The program's default locale is the system's; the language is the one installed.
    testsupport::TempFolder programFolder;
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    InstallQtTranslation(2, programFolder.folder());
    EXPECT_EQ(UserDateLocale().language(), QLocale::Croatian);
    InstallQtTranslation(0, programFolder.folder());
    EXPECT_EQ(UserDateLocale().language(), QLocale::Czech);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(UserDateLocale().language(), QLocale::German);
    QLocale::setDefault(before);
}

} // namespace
