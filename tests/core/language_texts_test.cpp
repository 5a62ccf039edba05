/*
 * Loads language files written into a temporary folder and checks what the text lookup, the
 * message dialogs and the printer texts then hold. The tests write cp1250 files, call
 * LoadLanguageTexts or ReloadLanguageTextsFromFile, and read back through lt, languageTexts or
 * printerTexts. The loaded texts are shared by these calls, so the order of loads within a test
 * matters. Dialogs pile up in the fixture and are cleared before a step that compares them afresh.
 */
#include "core/language_texts.h"

#include "lang/croatian_marker.h"
#include "platform/printer_texts.h"
#include "support/shell_fixtures.h"

using namespace platform;
using shelltest::languageFileBytes;
using shelltest::numberedTexts;
using testsupport::writeFile;

namespace {

class LanguageTextsTest : public shelltest::ShellTest {
protected:
    void writeLanguage(int language, const QStringList& lines)
    {
        writeFile(tmp.file(LanguageFileName(language)), languageFileBytes(lines));
    }
    // Numbered lines with the marker put at index kCroatianMarkerLine. A count of
    // kCroatianMarkerLine or less has no such index, so the list then comes back without a marker.
    QStringList croatian(int count, const QString& marker)
    {
        QStringList lines = numberedTexts(count);
        if (count > kCroatianMarkerLine)
            lines[kCroatianMarkerLine] = marker;
        return lines;
    }
};

TEST_F(LanguageTextsTest, FileNames)
{
    EXPECT_EQ(LanguageFileName(0), "oxa1cz.txz");
    EXPECT_EQ(LanguageFileName(1), "oxa1an.txz");
    EXPECT_EQ(LanguageFileName(2), "tavracr.txz");
    EXPECT_EQ(LanguageFileName(3), "tavraslo.txz");
    EXPECT_EQ(LanguageFileName(4), "");
}

TEST_F(LanguageTextsTest, LineNIsTextNInTheCodePage)
{
    // Line ends CR LF and a lone LF; cp1250 bytes for Š and ž; no line after the last.
    writeFile(tmp.file("oxa1cz.txz"), QByteArray("nula\r\njedna \x8a\x9e\nd\x9a" "a\r\n\r\nctyri\r\n"));
    EXPECT_EQ(LoadLanguageTexts(tmp.folder(), 0), LanguageLoad::Loaded);
    // Texts 0 to 4: the empty line keeps its number, or ctyri would move from 4 to 3.
    EXPECT_EQ(languageTexts().Count(), 5);
    EXPECT_EQ(lt(0), "nula");
    EXPECT_EQ(lt(1), QString::fromUtf8("jedna Šž"));
    // The input literal is split after \x9a because a hex escape would take the following a as one
    // more digit.
    EXPECT_EQ(lt(2), QString::fromUtf8("dša"));
    EXPECT_EQ(lt(3), "");
    EXPECT_EQ(lt(4), "ctyri");
}

TEST_F(LanguageTextsTest, MissingFileIsReportedAndFatal)
{
    EXPECT_EQ(LoadLanguageTexts(tmp.folder(), 1), LanguageLoad::Missing);
    // Asserted, not expected: the next lines read entry 0, which an empty list does not have.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Nenalezen soubor !\nFile is missing !\noxa1an.txz");
    EXPECT_EQ(dialogs.shown()[0].kind, mkError);
}

TEST_F(LanguageTextsTest, CroatianMarkerIsChecked)
{
    // The match is exact, so a trailing blank already makes the file Unfit. The last case has
    // kCroatianMarkerLine lines, which puts its last index one below the marker's.
    struct Case {
        const char* name;
        QStringList lines;
        LanguageLoad result;
    } cases[] = {
        {"with marker", croatian(kLanguageTextCount, kCroatianMarker), LanguageLoad::Loaded},
        {"wrong word", croatian(kLanguageTextCount, "Dnevnik"), LanguageLoad::Unfit},
        {"marker with a blank", croatian(kLanguageTextCount, QString(kCroatianMarker) + " "), LanguageLoad::Unfit},
        {"too short for the marker", numberedTexts(kCroatianMarkerLine), LanguageLoad::Unfit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second Unfit case would find two messages where one is expected.
        dialogs.clear();
        writeLanguage(2, c.lines);
        EXPECT_EQ(LoadLanguageTexts(tmp.folder(), 2), c.result);
        if (c.result == LanguageLoad::Unfit)
            EXPECT_EQ(dialogs.messages(), QStringList({"Chyba v souboru !\nError in file !\ntavracr.txz"}));
        else
            EXPECT_TRUE(dialogs.messages().isEmpty());
    }
    // The other languages carry no marker.
    dialogs.clear();
    writeLanguage(0, numberedTexts(kLanguageTextCount));
    EXPECT_EQ(LoadLanguageTexts(tmp.folder(), 0), LanguageLoad::Loaded);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(LanguageTextsTest, ShortFileWarnsOnceAndShowsPlaceholders)
{
    // 300 lines give the texts 0 to 299; the file still counts as Loaded.
    writeLanguage(0, numberedTexts(300));
    EXPECT_EQ(LoadLanguageTexts(tmp.folder(), 0), LanguageLoad::Loaded);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, mkWarning);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("oxa1cz.txz"));
    EXPECT_TRUE(dialogs.shown()[0].text.contains("300"));
    EXPECT_EQ(lt(299), "T299");
    EXPECT_EQ(lt(1207), "<1207>");
    // The same missing number a second time: the log must still hold a single line for it.
    EXPECT_EQ(lt(1207), "<1207>");
    EXPECT_EQ(lt(-1), "<-1>");
    EXPECT_EQ(log.filter("1207").size(), 1);
    // The placeholder is made of the first and third arguments, 254 and 60.
    EXPECT_EQ(ltSeq(254, 54, 60), "<254+60>");
    // Still the one warning of the load: looking up a missing text opens no dialog.
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(LanguageTextsTest, Reload)
{
    writeLanguage(0, numberedTexts(kLanguageTextCount));
    QStringList english = numberedTexts(kLanguageTextCount);
    english[250] = "OXA AMMETERS";
    writeLanguage(1, english);
    ASSERT_EQ(LoadLanguageTexts(tmp.folder(), 0), LanguageLoad::Loaded);

    EXPECT_EQ(ReloadLanguageTextsFromFile(tmp.folder(), 5, 5), LanguageLoad::Ignored);
    // Language 3 has a file name, yet a reload to it is Ignored like 5, and no dialog reports its
    // absent file.
    EXPECT_EQ(ReloadLanguageTextsFromFile(tmp.folder(), 3, 3), LanguageLoad::Ignored);
    EXPECT_TRUE(dialogs.shown().empty());

    EXPECT_EQ(ReloadLanguageTextsFromFile(tmp.folder(), 1, 1), LanguageLoad::Loaded);
    EXPECT_EQ(lt(250), "OXA AMMETERS");

    // No Croatian file: the message, and the English texts stay.
    EXPECT_EQ(ReloadLanguageTextsFromFile(tmp.folder(), 2, 2), LanguageLoad::Missing);
    EXPECT_EQ(dialogs.messages(), QStringList({"Nenalezen soubor !\nFile is missing !\ntavracr.txz"}));
    EXPECT_EQ(lt(250), "OXA AMMETERS");

    dialogs.clear();
    writeLanguage(2, croatian(kLanguageTextCount, "pogresno"));
    EXPECT_EQ(ReloadLanguageTextsFromFile(tmp.folder(), 2, 2), LanguageLoad::Unfit);
    EXPECT_EQ(dialogs.messages(), QStringList({"Chyba v souboru !\nError in file !\ntavracr.txz"}));
}

} // namespace

namespace {

TEST_F(LanguageTextsTest, ThePrintersFailuresFollowTheLoadedLanguage)
{
    QStringList lines = numberedTexts(kLanguageTextCount);
    lines[60] = QString::fromUtf8("Není nainstalována žádná tiskárna.");
    lines[62] = QString::fromUtf8("Soubor %1 nelze zapsat.");
    lines[63] = QString(); // missing: the English text stays
    writeLanguage(0, lines);
    // The list is used again, so language 1 differs from language 0 in text 62 alone.
    lines[62] = QStringLiteral("Cannot write"); // a text that lost its placeholder
    writeLanguage(1, lines);

    ASSERT_EQ(LoadLanguageTexts(tmp.folder(), 0), LanguageLoad::Loaded);
    // A reference on purpose: the check after the reload reads the new language's text through it.
    const platform::PrinterTexts& t = platform::printerTexts();
    EXPECT_EQ(t.noPrinter, QString::fromUtf8("Není nainstalována žádná tiskárna."));
    EXPECT_EQ(t.cannotWriteFile, QString::fromUtf8("Soubor %1 nelze zapsat."));
    EXPECT_EQ(t.newPageRefused, platform::PrinterTexts{}.newPageRefused);
    EXPECT_EQ(t.pagesNotFinished, lines[64]);
    ASSERT_EQ(ReloadLanguageTextsFromFile(tmp.folder(), 1, 1), LanguageLoad::Loaded);
    // The lost %1 is put back after a blank, so the file's name still has a place in the message.
    EXPECT_EQ(t.cannotWriteFile, QStringLiteral("Cannot write %1"));
    // The printer texts outlive the test, so the built-in ones are put back.
    platform::setPrinterTexts({});
}

} // namespace
