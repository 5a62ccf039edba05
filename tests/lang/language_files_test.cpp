// The language files the build put into the program folder, and the texts the program's
// sources ask for.
#include "lang/croatian_marker.h"
#include "lang/source_scan.h"
#include "lang/text_table.h"
#include "platform/cp1250.h"
#include "core/language_texts.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>

#include <array>

namespace {

// What the build writes must be what the program reads: its count of texts and its
// marker line (core/language_texts.h).
constexpr int kTextsUsed = kLanguageTextCount;
constexpr int kMarkerLine = kCroatianMarkerLine;

// The language is also the index into bytes_ and lines_, so one entry leads to the file's name,
// its raw bytes and its lines.
struct FileOf {
    lang::Language language;
    const char* name;
};
constexpr std::array<FileOf, lang::kLanguageCount> kFiles = {
    FileOf{lang::Czech, "oxa1cz.txz"}, FileOf{lang::English, "oxa1an.txz"}, FileOf{lang::Croatian, "tavracr.txz"}};

// The files that implement lt and ltSeq, relative to app/.
const QStringList kReaderFiles = {QStringLiteral("core/language_texts.h"), QStringLiteral("core/language_texts.cpp")};

// The table and the three files are read once for the whole suite and shared by its tests, which
// must therefore only read them. bytes_ keeps each file as it is on disk for the check of line
// ends; lines_ holds the same content cut into lines, still in cp1250.
class LanguageFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        parsed_ = new lang::ParsedTable(
            lang::parseTextTable(testsupport::readFile(testsupport::sourceDir() + QStringLiteral("/lang/texts.tsv"))));
        for (const FileOf& f : kFiles) {
            const QByteArray bytes =
                testsupport::readFile(QDir(testsupport::programDir()).filePath(QString::fromLatin1(f.name)));
            bytes_[f.language] = bytes;
            QList<QByteArray> lines = bytes.split('\n');
            // The split leaves an empty piece after the last LF: "A\r\nB\r\n" gives "A\r", "B\r"
            // and "". Without dropping it, each list would be one longer than the file has lines.
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            for (QByteArray& l : lines)
                if (l.endsWith('\r'))
                    l.chop(1);
            lines_[f.language] = lines;
        }
    }
    static void TearDownTestSuite()
    {
        delete parsed_;
        parsed_ = nullptr;
    }

    static const lang::TextTable& table() { return parsed_->table; }
    // Decodes line n, counted from 0. A number past the end gives an empty string, so a file that
    // is missing or too short looks the same to the callers as a line without text. n must not be
    // negative.
    static QString line(lang::Language l, int n)
    {
        return n < lines_[l].size() ? platform::fromCp1250(lines_[l][n]) : QString();
    }

    static lang::ParsedTable* parsed_;
    static std::array<QByteArray, lang::kLanguageCount> bytes_;
    static std::array<QList<QByteArray>, lang::kLanguageCount> lines_;
};

lang::ParsedTable* LanguageFiles::parsed_ = nullptr;
std::array<QByteArray, lang::kLanguageCount> LanguageFiles::bytes_;
std::array<QList<QByteArray>, lang::kLanguageCount> LanguageFiles::lines_;

TEST_F(LanguageFiles, TableIsSound)
{
    EXPECT_TRUE(parsed_->ok()) << parsed_->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(table().rows.empty());
}

TEST_F(LanguageFiles, EveryLineEndsWithCrLfAndTheCountIsTheProgramsOwn)
{
    // The count is at least what the program uses and grows if the table has a higher number, so
    // the files are compared with this value and not with kTextsUsed itself.
    const int expected = lang::languageFileLineCount(table(), kTextsUsed);
    EXPECT_GE(expected, kTextsUsed);
    for (const FileOf& f : kFiles) {
        const QByteArray& b = bytes_[f.language];
        ASSERT_FALSE(b.isEmpty()) << f.name << " is missing from " << testsupport::programDir().toStdString();
        EXPECT_TRUE(b.endsWith("\r\n")) << f.name;
        // Looks at the raw bytes in both directions, since lines_ has already lost its CRs and
        // could not show a bare LF or CR.
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (b[i] == '\n') {
                ASSERT_TRUE(i > 0 && b[i - 1] == '\r') << f.name << ": bare LF at byte " << i;
            }
            if (b[i] == '\r') {
                ASSERT_TRUE(i + 1 < b.size() && b[i + 1] == '\n') << f.name << ": bare CR at byte " << i;
            }
        }
        EXPECT_EQ(b.count("\r\n"), expected) << f.name;
    }
}

// Decoding every line as cp1250 gives back the table's text of that number, so the file
// is in cp1250 (not UTF-8) and line n is text n; numbers without a row are empty lines.
TEST_F(LanguageFiles, LineNDecodesToTextNOfTheTable)
{
    for (const FileOf& f : kFiles) {
        const QList<QByteArray>& lines = lines_[f.language];
        for (int n = 0; n < lines.size(); ++n) {
            const QString decoded = platform::fromCp1250(lines[n]);
            ASSERT_EQ(decoded, table().text(n, f.language)) << f.name << " line " << n;
            // A byte that cp1250 leaves undefined decodes to a control character, which would
            // otherwise slip through if the table held the same one.
            for (QChar c : decoded)
                ASSERT_NE(c.category(), QChar::Other_Control) << f.name << " line " << n;
        }
    }
    // Compares raw bytes, so it holds without the decoder used above. value() gives an empty array
    // when the file is too short, which fails the comparison instead of reading past the end.
    EXPECT_EQ(lines_[lang::Czech].value(203), QByteArray("\xC8" "ekejte..."));
}

TEST_F(LanguageFiles, CroatianFileCarriesTheMarkerTheProgramChecks)
{
    EXPECT_EQ(line(lang::Croatian, kMarkerLine), QString::fromLatin1(kCroatianMarker));
    // Seven bytes without the closing null, the length checkCroatianMarker demands.
    EXPECT_EQ(QByteArray(kCroatianMarker).size(), 7);
    // The word tells the Croatian file apart only if the other two have something else on that
    // line.
    EXPECT_NE(line(lang::Czech, kMarkerLine), QString::fromLatin1(kCroatianMarker));
    EXPECT_NE(line(lang::English, kMarkerLine), QString::fromLatin1(kCroatianMarker));
}

// Goes through the program's own loader instead of lines_, so the loader and the generator are
// held to the same count and numbering. The last text used is kTextsUsed - 1 because numbers start
// at 0.
TEST_F(LanguageFiles, ProgramLoaderReadsEveryText)
{
    for (const FileOf& f : kFiles) {
        LanguageTexts texts;
        ASSERT_TRUE(texts.LoadFromFile(QDir(testsupport::programDir()).filePath(QString::fromLatin1(f.name))));
        EXPECT_EQ(texts.Count(), lang::languageFileLineCount(table(), kTextsUsed)) << f.name;
        EXPECT_EQ(texts.Text(250), table().text(250, f.language)) << f.name;
        EXPECT_EQ(texts.Text(kTextsUsed - 1), table().text(kTextsUsed - 1, f.language)) << f.name;
    }
}

// The program asks for texts only as lt(<literal>) and ltSeq(<literal>, <literal>, ...);
// every number it names must have a text in each language.
TEST_F(LanguageFiles, EveryTextTheProgramAsksForExistsInEachLanguage)
{
    const QString app = testsupport::sourceDir() + QStringLiteral("/app");
    ASSERT_TRUE(QDir(app).exists()) << app.toStdString();
    // The reader files are named relative to app/, the folder being scanned, and may fetch a text
    // by a computed number.
    const lang::ScanResult scan = lang::scanSourceTree(app, kReaderFiles);
    // Without this, a scan that found no sources would pass with nothing checked.
    EXPECT_GT(scan.filesScanned, 0);
    for (const lang::ScanIssue& i : scan.issues)
        ADD_FAILURE() << "app/" << i.where().toStdString() << ": " << i.message.toStdString();
    for (const lang::TextUse& u : scan.uses) {
        // A sequence stands for a range: ltSeq(9, 5, kind) is recorded as first 9 and count 5, so
        // texts 9 to 13 must exist whatever the index is at run time.
        for (int n = u.first; n < u.first + u.count; ++n) {
            for (const FileOf& f : kFiles) {
                // ADD_FAILURE lets the loops go on, so one run lists every missing text with the
                // place that asks for it.
                if (line(f.language, n).isEmpty())
                    ADD_FAILURE() << "app/" << u.file.toStdString() << ":" << u.line << " asks for text " << n
                                  << ", which " << f.name << " does not have (add its row to lang/texts.tsv)";
            }
        }
    }
}

} // namespace
