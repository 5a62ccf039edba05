// The outside identification library: loaded from the program folder only, its entry
// looked up before it is called, its answer read within its buffer.
#include "device/outside_identification.h"
#include "platform/dialogs.h"
#include "core/language_texts.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class OutsideIdentificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useNumberedTexts();
    }
    void TearDown() override { languageTexts().SetLines({}); }

    // A program folder holding the library built from the given file.
    static void install(const testsupport::TempFolder& folder, const char* library)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(library), folder.file(QLatin1String(kOutsideIdentificationLibrary))));
    }

    std::int16_t query(const QString& folder, const QString& setting, const QString& serial, QString& id, int capacity = 80)
    {
        return QueryOutsideIdentification(folder, setting, serial, id, capacity);
    }

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs{dialogs};
    testsupport::TempFolder program;
};

TEST_F(OutsideIdentificationTest, TheCallContract)
{
    install(program, OUTSIDE_LIBRARY);
    QString id = QStringLiteral("before");
    // Setting, serial text and the capacity 255 arrive in this order.
    EXPECT_EQ(query(program.folder(), QStringLiteral("echo"), QStringLiteral("123456"), id), 0);
    EXPECT_EQ(id, QStringLiteral("echo|123456|255"));

    EXPECT_EQ(query(program.folder(), QStringLiteral("blanks"), QStringLiteral("1"), id), 0);
    EXPECT_EQ(id, QStringLiteral("AB C D"));

    // A result other than 0: the buffer is not used.
    id = QStringLiteral("kept");
    EXPECT_EQ(query(program.folder(), QStringLiteral("fail"), QStringLiteral("1"), id), 7);
    EXPECT_EQ(id, QStringLiteral("kept"));

    // The text is cut to the capacity the caller names.
    EXPECT_EQ(query(program.folder(), QStringLiteral("full"), QStringLiteral("1"), id, 80), 0);
    EXPECT_EQ(id, QString(80, QLatin1Char('X')));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(OutsideIdentificationTest, AnEmptySettingAsksNothingOfTheLibrary)
{
    // No library at all: an empty setting does not even look for it.
    QString id = QStringLiteral("kept");
    EXPECT_EQ(query(program.folder(), QString(), QStringLiteral("1"), id), -1);
    EXPECT_EQ(id, QStringLiteral("kept"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("T620\nT621"));
    EXPECT_EQ(dialogs.shown()[0].kind, platform::mkError);
}

TEST_F(OutsideIdentificationTest, AMissingLibraryRaisesText622)
{
    QString id;
    try {
        query(program.folder(), QStringLiteral("echo"), QStringLiteral("1"), id);
        FAIL() << "no error raised";
    } catch (const EDLLLoadError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("T622"));
    }
}

TEST_F(OutsideIdentificationTest, ALibraryWithoutItsFunctionIsNeverCalled)
{
    install(program, NO_ENTRY_LIBRARY);
    QString id = QStringLiteral("kept");
    EXPECT_THROW(query(program.folder(), QStringLiteral("echo"), QStringLiteral("1"), id), EDLLLoadError);
    EXPECT_EQ(id, QStringLiteral("kept"));
}

TEST_F(OutsideIdentificationTest, OnlyTheProgramFolderIsLookedIn)
{
    // A library in the current folder and on the library path is not taken.
    testsupport::TempFolder elsewhere;
    install(elsewhere, OUTSIDE_LIBRARY);
    const QString oldCurrent = QDir::currentPath();
    const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    qputenv("LD_LIBRARY_PATH", elsewhere.path().toLocal8Bit());
    QString id;
    EXPECT_THROW(query(program.folder(), QStringLiteral("echo"), QStringLiteral("1"), id), EDLLLoadError);
    QDir::setCurrent(oldCurrent);
    qputenv("LD_LIBRARY_PATH", oldPath);

    EXPECT_EQ(OutsideIdentificationLibraryPath(QStringLiteral("/opt/oxa/")), QStringLiteral("/opt/oxa/libpelton.so"));
    // A relative program folder is made absolute; the path never goes to the search.
    EXPECT_TRUE(OutsideIdentificationLibraryPath(QStringLiteral("oxa/")).startsWith(QLatin1Char('/')));
    EXPECT_TRUE(OutsideIdentificationLibraryPath(QString()).startsWith(QLatin1Char('/')));
}

} // namespace
