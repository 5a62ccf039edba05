// The parameters window: the working copy and its controls, OK and Cancel against the
// configuration file, the samples' pixels, and the language switch.
#include "shell/para1_window.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "platform/file_filter.h"
#include "shell/main_window.h"
#include "support/shell_fixtures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace platform;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// ctx.config points to the fixture's own configuration, so a test can change it before it builds a
// window and read it after OK or Cancel. The folder comes from the base class, which is ready
// before config is built.
class ParametersTest : public shelltest::ShellTest {
protected:
    ParametersTest() : config(tmp.folder())
    {
        languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
        ctx.programFolder = tmp.folder();
        ctx.config = &config;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c) {
                // Each of the 24 cells gets its own colour, so a value written to the wrong place
                // is noticed: row 1, column 2 holds 2002.
                config.CurveColours[r][c] = 1000 * (r + 1) + c;
                // Widths run through 1, 2 and 3: row 1, column 2 holds 1 + 3 % 3 = 1.
                config.CurveWidths[r][c] = std::uint8_t(1 + (r + c) % 3);
            }
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 6; ++c) {
                config.CurveStyles[r][c] = 1;
                config.CurveGrid[r][c] = std::uint8_t(c % 2);
            }
        config.Save();
        // The exact bytes of the file, kept for the tests that expect it to stay untouched.
        saved = readFile(config.filePath());
        dialogs.clear();
    }

    // Lines count from 1. The split is made at the line feed, so the carriage return stays at the
    // end of the result, and a line past the end gives an empty array.
    QByteArray line(int n) const { return readFile(config.filePath()).split('\n').value(n - 1); }

    AppContext ctx;
    Tdataparam1 config;
    QByteArray saved;
};

TEST_F(ParametersTest, CreationShowsTheFirstCurve)
{
    // Set before the window is built, because the window works on a copy of these values.
    config.CurveWidths[0][0] = 2;
    config.CurveGrid[0][0] = 1;
    Tpara1 w(ctx);
    w.FillParameterDialog();
    EXPECT_EQ(w.windowTitle(), "T1366");
    EXPECT_EQ(w.TabbedNotebook1->currentIndex(), 1);
    EXPECT_EQ(w.TabbedNotebook1->tabText(0), "T1373");
    EXPECT_EQ(w.BitBtn3->text(), "T1369 ");
    EXPECT_EQ(w.RadioGroup2->title(), "T1401 ");
    EXPECT_EQ(w.RadioGroup2Items[2]->text(), "T1407");
    EXPECT_TRUE(w.CurveButtons[0]->isChecked());
    // The width buttons are SpeedButton1 for 1, SpeedButton12 for 2 and SpeedButton11 for 3, so
    // the width of 2 presses this one.
    EXPECT_TRUE(w.SpeedButton12->isChecked());
    EXPECT_FALSE(w.SpeedButton1->isChecked());
    // Style 1 presses SpeedButton10; style 2 belongs to SpeedButton13.
    EXPECT_TRUE(w.SpeedButton10->isChecked());
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_TRUE(w.RadioGroup1Items[0]->isChecked());
    EXPECT_EQ(w.Edit1->text(), config.DataFolder);
    EXPECT_FALSE(w.Edit1->isEnabled());
    EXPECT_TRUE(w.CheckBox2->isChecked());
    // The lookup by object name also proves that each hidden control carries its name and belongs
    // to this window.
    for (QWidget* hidden : std::initializer_list<QWidget*>{w.Button1, w.Button2, w.Button3, w.BitBtn2, w.Label6,
                                                           w.Edit3, w.BitBtn4, w.Label7, w.Edit4, w.BitBtn5,
                                                           w.CheckBox3, w.RadioGroup2, w.Button4})
        EXPECT_TRUE(w.findChild<QWidget*>(hidden->objectName()) && hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_FALSE(w.Button3->isEnabled());
    EXPECT_FALSE(w.Button4->isEnabled());
}

TEST_F(ParametersTest, ControlsChangeTheWorkingCopyOnly)
{
    Tpara1 w(ctx);
    // The steps build on each other and must stay in this order. Button 5 selects column 3 of row
    // 2, and the colour, style and grid steps change that curve. The step with button 1 moves to
    // column 2 of row 1 and checks that the earlier width of 3 was kept.
    const struct {
        const char* what;
        std::function<void()> act;
        // The getters take the column first and then the row, both counted from 1. A colour has
        // red in its lowest byte and blue in the third, so red is 255 and blue is 255 * 65536.
        std::function<bool(const CurveParameters&)> holds;
    } cases[] = {
        {"DD3 width 3", [&] { w.CurveButtons[5]->click(); w.SpeedButton11->click(); },
         [](const CurveParameters& c) { return c.SelectedCurveColumn() == 3 && c.SelectedCurveRow() == 2 && c.Width(3, 2) == 3; }},
        {"colour red", [&] { w.ColorGrid1->setForegroundIndex(9); },
         [](const CurveParameters& c) { return c.Colour(3, 2) == 255; }},
        {"colour blue", [&] { w.ColorGrid1->setForegroundIndex(12); },
         [](const CurveParameters& c) { return c.Colour(3, 2) == 255 * 65536; }},
        {"plocha", [&] { w.SpeedButton13->click(); }, [](const CurveParameters& c) { return c.Style(3, 2) == 2; }},
        {"grid on", [&] { w.CheckBox1->setChecked(false); w.CheckBox1->click(); },
         [](const CurveParameters& c) { return c.Grid(3, 2) == 1; }},
        {"Hi2 width 1", [&] { w.CurveButtons[1]->click(); w.SpeedButton1->click(); },
         [](const CurveParameters& c) { return c.SelectedCurveRow() == 1 && c.Width(2, 1) == 1 && c.Width(3, 2) == 3; }},
        {"all filled", [&] { w.RadioGroup1Items[1]->click(); },
         [](const CurveParameters& c) {
             // The choice applies to all six columns of both rows, not just to the selected curve.
             for (int r = 1; r <= 2; ++r)
                 for (int col = 1; col <= 6; ++col)
                     if (c.Style(col, r) != 2)
                         return false;
             return true;
         }},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_TRUE(c.holds(w.workingCopy())) << c.what;
    }
    EXPECT_TRUE(w.SpeedButton13->isChecked()); // pressed after the style of Hi1
    // The panel moved to the first button of the histogram curves.
    EXPECT_EQ(w.Panel1->y(), w.CurveButtons[0]->y());
    // Button 4 belongs to the second group, so the panel goes to the height of button 3, the first
    // of that group.
    w.CurveButtons[4]->click();
    EXPECT_EQ(w.Panel1->y(), w.CurveButtons[3]->y());
    // Nothing reached the configuration.
    EXPECT_EQ(config.CurveWidths[1][2], 1 + (1 + 2) % 3);
    EXPECT_EQ(config.CurveStyles[0][0], 1);
}

TEST_F(ParametersTest, ButtonsAllowAllUp)
{
    Tpara1 w(ctx);
    // The first curve has width 1, so SpeedButton1 is down at the start and this click has to
    // release it.
    w.SpeedButton12->click();
    EXPECT_TRUE(w.SpeedButton12->isChecked());
    EXPECT_FALSE(w.SpeedButton1->isChecked());
    // An exclusive QButtonGroup would keep the pressed button down on a second click; these
    // buttons must be able to come up.
    w.SpeedButton12->click(); // released again
    EXPECT_FALSE(w.SpeedButton1->isChecked() || w.SpeedButton12->isChecked() || w.SpeedButton11->isChecked());
    // The button is already down from the creation, so the click releases it.
    w.CurveButtons[0]->click();
    EXPECT_FALSE(w.CurveButtons[0]->isChecked());
    w.CurveButtons[3]->click();
    EXPECT_TRUE(w.CurveButtons[3]->isChecked());
    EXPECT_FALSE(w.CurveButtons[0]->isChecked());

    // A curve of width 0 presses no width button.
    config.CurveWidths[1][1] = 0;
    Tpara1 zero(ctx);
    zero.CurveButtons[4]->click();
    EXPECT_FALSE(zero.SpeedButton1->isChecked() || zero.SpeedButton12->isChecked() || zero.SpeedButton11->isChecked());
}

TEST_F(ParametersTest, CancelLeavesTheFileAndOkWritesRowsOneAndTwo)
{
    {
        // The inner block destroys this window before the next one is made, so the second window
        // starts from a new copy.
        Tpara1 w(ctx);
        w.ColorGrid1->setForegroundIndex(9);
        w.SpeedButton11->click();
        w.BitBtn3->click();
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    // Cancel must leave both alone, the bytes on disk and the values in memory.
    EXPECT_EQ(readFile(config.filePath()), saved);
    EXPECT_EQ(config.CurveColours[0][0], 1000);

    Tpara1 w(ctx);
    w.FillParameterDialog();
    w.ColorGrid1->setForegroundIndex(9); // Hi1 red
    w.SpeedButton11->click();            // Hi1 width 3
    w.CurveButtons[7]->click();          // DDsa
    w.SpeedButton13->click();            // filled
    // The fixture stores 4 % 2 = 0 for this curve, so the box starts unchecked. setChecked sends
    // no clicked signal; it only makes sure that the click below switches from on to off.
    w.CheckBox1->setChecked(true);
    w.CheckBox1->click();                // grid off
    w.BitBtn1->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);

    // Line 5 colours, 6 widths, 7 styles, 8 grid flags; rows 3-4 and column 6 as before.
    QByteArray colours, widths, styles, grid;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            // Only the first cell differs from the fixture: red, 255, in place of 1000. A space
            // follows each number, the last one included.
            colours += QByteArray::number(r == 0 && c == 0 ? 255 : 1000 * (r + 1) + c) + ' ';
            widths += QByteArray::number(r == 0 && c == 0 ? 3 : 1 + (r + c) % 3) + ' ';
        }
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) {
            // Zero-based row 1, column 4 is the curve of button 7, the only one that was set to
            // filled.
            styles += QByteArray::number(r == 1 && c == 4 ? 2 : 1) + ' ';
            grid += QByteArray::number(r == 1 && c == 4 ? 0 : c % 2) + ' ';
        }
    EXPECT_EQ(line(5), colours + '\r');
    EXPECT_EQ(line(6), widths + '\r');
    EXPECT_EQ(line(7), styles + '\r');
    EXPECT_EQ(line(8), grid + '\r');
    // A successful save is silent.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ParametersTest, SavingSwitchedOffStoresButDoesNotWrite)
{
    Tpara1 w(ctx);
    w.SpeedButton11->click();
    w.TabbedNotebook1->setCurrentIndex(2);
    w.CheckBox2->click(); // saving off
    w.BitBtn1->click();
    // With saving off, OK shows this text and leaves the file as it was.
    EXPECT_EQ(dialogs.messages(), QStringList{"T1415"});
    EXPECT_EQ(readFile(config.filePath()), saved);
    EXPECT_EQ(config.SaveConfig, 0);
    EXPECT_EQ(config.CurveWidths[0][0], 3); // the evaluation windows use it at once
}

TEST_F(ParametersTest, ALanguageWithoutAnItemStaysOnOk)
{
    // Set directly in memory. No main window is created here that would turn 3 into 0.
    config.Language = 3;
    Tpara1 w(ctx);
    EXPECT_FALSE(w.RadioGroup2Items[0]->isChecked() || w.RadioGroup2Items[1]->isChecked()
                 || w.RadioGroup2Items[2]->isChecked());
    w.BitBtn1->click();
    // With no item chosen, OK must keep the stored value and not replace it by an item number.
    EXPECT_EQ(config.Language, 3);
}

// Pixels of one sample drawn into a picture of the button face.
class SampleTest : public ::testing::Test {
protected:
    QImage draw(std::int32_t colour, std::uint8_t width, std::uint8_t style, std::uint8_t grid)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        // The background differs from the white inside of the sample, so a pixel that was not
        // painted can be told apart.
        img.fill(QColor(200, 200, 200));
        QPainter p(&img);
        DrawCurveSample(p, 2, 1, 23, colour, width, style, grid); // x1 2, y1 1, y2 23
        // Ended before the picture is returned, so no painter is still active on it.
        p.end();
        return img;
    }
    static QColor at(const QImage& i, int x, int y) { return i.pixelColor(x, y); }
    const QColor red{255, 0, 0};
    const QColor grey{128, 128, 128};
    const QColor face{200, 200, 200};
};

TEST_F(SampleTest, FrameAndBaseLine)
{
    // Style 0 draws no curve, which leaves the frame and the base line. With x1 2, y1 1 and y2 23
    // the frame covers columns 2 to 33 and rows 1 to 22.
    const QImage i = draw(255, 1, 0, 0);
    EXPECT_EQ(at(i, 2, 1), QColor(Qt::black));   // top left
    EXPECT_EQ(at(i, 33, 1), QColor(Qt::black));  // x1 + 31: the last column of the frame
    EXPECT_EQ(at(i, 34, 5), face);               // x1 + 32 left out
    EXPECT_EQ(at(i, 10, 22), QColor(Qt::black)); // y2 - 1: the last row
    EXPECT_EQ(at(i, 10, 23), face);              // y2 left out
    EXPECT_EQ(at(i, 10, 10), QColor(Qt::white));
    // The base line at y2 - 4 and y2 - 5 from x1 + 2 to x2 - 3.
    EXPECT_EQ(at(i, 4, 19), grey);
    EXPECT_EQ(at(i, 4, 18), grey);
    EXPECT_EQ(at(i, 29, 19), grey);
    EXPECT_EQ(at(i, 30, 19), QColor(Qt::white)); // x2 - 2 left out
    EXPECT_EQ(at(i, 6, 10), QColor(Qt::white));  // other styles: no step
}

TEST_F(SampleTest, LineFilledWidthZeroAndGrid)
{
    const QImage line = draw(255, 1, 1, 0);
    EXPECT_EQ(at(line, 6, 10), red);  // the step's first rise at x1 + 4
    EXPECT_EQ(at(line, 10, 5), red);  // the top at y1 + 4
    EXPECT_EQ(at(line, 24, 15), red); // the lower step at y1 + 14
    EXPECT_EQ(at(line, 10, 10), QColor(Qt::white)); // not filled

    // Style 2 fills the area under the step: (10, 10) lies below the top at row 5 and turns red,
    // where style 1 left it white.
    const QImage filled = draw(255, 1, 2, 0);
    EXPECT_EQ(at(filled, 10, 10), red);
    EXPECT_EQ(at(filled, 24, 16), red);
    EXPECT_EQ(at(filled, 24, 10), QColor(Qt::white)); // above the lower step

    // Width 0 still draws a line, one pixel wide.
    const QImage thin = draw(255, 0, 1, 0);
    EXPECT_EQ(at(thin, 6, 10), red);
    EXPECT_EQ(at(thin, 7, 10), QColor(Qt::white)); // a one-pixel line
    // Width 3 reaches one pixel to each side of column 6, so column 7 is red as well.
    const QImage thick = draw(255, 3, 1, 0);
    EXPECT_EQ(at(thick, 7, 10), red);

    // The grid line does not depend on the style. It runs over the same columns as the base line,
    // 4 to 29.
    const QImage grid = draw(255, 1, 0, 1);
    EXPECT_EQ(at(grid, 4, 11), grey); // y1 + 10
    EXPECT_EQ(at(grid, 29, 11), grey);
    EXPECT_EQ(at(grid, 30, 11), QColor(Qt::white));
}

TEST(FileFilter, OldFormsBecomeDialogFilters)
{
    // The old form is a description and its patterns, separated by a bar. The pattern in the
    // description's own brackets gives way to a list with lower and upper case, for systems where
    // file names are case-sensitive.
    EXPECT_EQ(FileFilterFromOld("*.db1 - Data z OXA1  (*.DB1)|*.DB1"), "*.db1 - Data z OXA1 (*.db1 *.DB1)");
    // Without a bar the patterns are taken from the brackets.
    EXPECT_EQ(FileFilterFromOld("Programy (*.exe)"), "Programy (*.exe *.EXE)");
    // Each pair becomes one filter, joined by two semicolons, and the semicolons inside a pair
    // become spaces.
    EXPECT_EQ(FileFilterFromOld("A|*.txt;*.log|B|*.dbf"), "A (*.txt *.TXT *.log *.LOG);;B (*.dbf *.DBF)");
    EXPECT_EQ(FileFilterFromOld("no patterns"), "no patterns");
}

// The language group's OK reloads the texts and applies them to this window too.
class ParametersLanguageTest : public shelltest::ShellTest {};

TEST_F(ParametersLanguageTest, TheLanguageButtonReloadsTheTexts)
{
    AppContext ctx;
    ctx.programFolder = tmp.folder();
    QStringList czech = shelltest::numberedTexts(kLanguageTextCount);
    QStringList english = czech;
    czech[1366] = "PARAMETRY";
    english[1366] = "PARAMETERS";
    // Text 250 is the title of the main window, so changing it shows whether that window was
    // refreshed too.
    english[250] = "AMMETERS";
    writeFile(tmp.file("oxa1cz.txz"), shelltest::languageFileBytes(czech));
    writeFile(tmp.file("oxa1an.txz"), shelltest::languageFileBytes(english));
    // Must come before the parameters window: its creation loads the texts and sets ctx.config,
    // which is still empty here.
    THlavni main(ctx, {});
    dialogs.clear();
    // The window gets a pointer to main, because the reload goes through the main window.
    Tpara1 w(ctx, &main);
    EXPECT_EQ(w.windowTitle(), "PARAMETRY");
    // Choosing a language other than the current one enables Button4.
    w.RadioGroup2Items[1]->click();
    EXPECT_TRUE(w.Button4->isEnabled());
    w.Button4->click();
    EXPECT_EQ(ctx.config->Language, 1);
    EXPECT_EQ(w.windowTitle(), "PARAMETERS");
    EXPECT_EQ(main.windowTitle(), "AMMETERS");
    // The chosen item matches the language in use again, so there is nothing left to apply.
    EXPECT_FALSE(w.Button4->isEnabled());
    EXPECT_TRUE(w.RadioGroup2Items[1]->isChecked());
}

} // namespace
