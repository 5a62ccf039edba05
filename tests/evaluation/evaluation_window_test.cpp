// The record evaluation window over temporary data and link files: its menu, marking and
// discarding, the switches, the key V, printing and the clipboard; and the way in from
// the main window ("GRAF") and from the command line ("/v:").
#include "evaluation/evaluation_commands.h"
#include "evaluation/evaluation_part.h"
#include "evaluation/visual1_window.h"

#include "evaluation_fixtures.h"

#include "core/app_context.h"
#include "core/language_texts.h"
#include "core/store_hold.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "shell/main_window.h"
#include "store/data_file.h"
#include "store/link_file.h"
#include "store/uvod001_window.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

using namespace evaltest;

namespace {

// A page of a chosen size in a picture; end() can be told to fail.
class PicturePrinter : public EvaluationPrintTarget {
public:
    // The two failure flags act independently, so a test can have the print refused at the start
    // or let it run through and fail at the end.
    PicturePrinter(int w, int h, bool beginFails = false, bool endFails = false)
        : page(w, h, QImage::Format_RGB32), beginFails_(beginFails), endFails_(endFails)
    {
        // A new QImage has undefined pixels, so without this fill the checks for blank paper would
        // read leftover memory.
        page.fill(Qt::white);
    }
    // A refusal leaves before the painter is started, so painter_ stays inactive on that path and
    // the page stays white.
    bool begin() override
    {
        if (beginFails_)
            return false;
        painter_.begin(&page);
        return true;
    }
    QPainter& painter() override { return painter_; }
    int pageWidth() const override { return page.width(); }
    int pageHeight() const override { return page.height(); }
    // The painter is closed even when a failure is to be reported: page can then be copied or
    // destroyed with no painter still active on it.
    bool end() override
    {
        painter_.end();
        return !endFails_;
    }
    QString errorText() const override { return QStringLiteral("printer says no"); }

    // Declared before painter_, because members are destroyed in reverse order and a QPainter must
    // go before the device it paints on.
    QImage page;

private:
    QPainter painter_;
    bool beginFails_, endFails_;
};

// Records 0..2 of "Vyvod 2" (a chain of three) and record 3 of "Vyvod 1" (a chain of one).
class EvaluationWindowTest : public ::testing::Test {
protected:
    EvaluationWindowTest() : scoped(dialogs)
    {
        // Text number n now reads "Tn". This has to come before the window is built, since the
        // creation test expects such captions straight after construction.
        testsupport::useNumberedTexts();
        config = makeConfig();
        ctx.config = config.get();
        // Each entry gives the next record, the previous record, the serial number and the mark,
        // with -1 for no neighbour. So {2, 0, 7, 0} for record 1 leads on to record 2 and back to
        // record 0.
        const LinkEntry entries[] = {{1, -1, 7, 0}, {2, 0, 7, 0}, {-1, 1, 7, 0}, {-1, -1, 5, 0}};
        // The instantaneous sum is set to the record's own number, so a test can tell from the
        // contents which record was really read, apart from what CurrentRecordNumber claims.
        openRecordFiles(data, links, tmp.folder(), entries, [](int i) {
            DataRecord r = plainRecord();
            r.setIdentification(i < 3 ? QStringLiteral("Vyvod 2") : QStringLiteral("Vyvod 1"));
            r.setSerialNumber(i < 3 ? 7 : 5);
            r.setInstantaneousSum(std::uint16_t(i));
            return r;
        });
        ctx.dataFile = &data;
        ctx.linkFile = &links;
        // The context already holds the configuration and both open files here, and the window is
        // entered in it before the part is built from the same context.
        w = std::make_unique<Tvisual1>(ctx);
        ctx.windows.visual1 = w.get();
        part = std::make_unique<EvaluationPart>(ctx);
        w->setButtonFace(ButtonFace);
        // The sink is global to the platform layer and this lambda captures the fixture, so the
        // previous sink is kept to be put back in the destructor.
        oldImageSink = platform::setClipboardImageSink([this](const QImage& img) { clipboard.push_back(img); });
    }
    ~EvaluationWindowTest() override
    {
        // The sink goes back first, as the lambda must not outlive the clipboard vector it fills.
        // The part then goes before the window, and the shared language texts are emptied for the
        // tests that follow.
        platform::setClipboardImageSink(std::move(oldImageSink));
        part.reset();
        w.reset();
        languageTexts().SetLines({});
    }

    // The chain of record last (first..last, count), loaded as the chain loader does.
    void loadChain(int first, int last, int count)
    {
        // The loaded record is the chain's last, so its position equals the count: loadChain(0, 2,
        // 3) stands on record 2 at position 3 of 3.
        data.FirstRecord = first;
        data.LastRecord = last;
        data.ChainCount = count;
        data.ReadLinked(last);
        data.CurrentRecordNumber = last;
        data.ChainPosition = std::uint16_t(count);
        // The window points at the data file's own record buffer and holds no copy. Whatever is
        // read into or set in CurrentRecord is what the window shows and writes next.
        w->ShownRecord = &data.CurrentRecord;
        w->ShowGraph();
    }
    bool enabled(const char* name) const { return w->item(QLatin1String(name))->isEnabled(); }
    void trigger(const char* name) { w->item(QLatin1String(name))->trigger(); }
    // Both helpers read the files from disk, so the tests see what was written there and not
    // merely what the objects hold in memory.
    QByteArray linkBytes() { return testsupport::readFile(tmp.file("T.id1")); }
    QByteArray dataBytes() { return testsupport::readFile(tmp.file("T.DB1")); }

    // The order of the members matters: the folder comes first and so outlives the files opened in
    // it, dialogs outlives the scope that refers to it, and config outlives the window using it
    // through ctx.
    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped;
    std::unique_ptr<Tdataparam1> config;
    AppContext ctx;
    hakuj links;
    dbfOXA data;
    std::unique_ptr<Tvisual1> w;
    std::unique_ptr<EvaluationPart> part;
    std::vector<QImage> clipboard;
    platform::ClipboardImageSink oldImageSink;
};

} // namespace

TEST_F(EvaluationWindowTest, CreationTextsSizeAndHiddenItems)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("T1141"));
    EXPECT_EQ(w->item(QStringLiteral("POSUN1"))->text(), QStringLiteral("T1142"));
    EXPECT_EQ(w->item(QStringLiteral("Idpred1"))->text(), QStringLiteral("T1167"));
    // This caption carries no text number, so it does not come from the language texts as the two
    // above do.
    EXPECT_EQ(w->item(QStringLiteral("OPRAVA1"))->text(), QStringLiteral("OPRAVA"));
    EXPECT_FALSE(w->Iddal1->isVisible());
    EXPECT_FALSE(w->Iddal1->isEnabled());
    EXPECT_FALSE(w->item(QStringLiteral("OPRAVA1"))->isVisible());
    EXPECT_EQ(w->OuterWidth(), Tvisual1::DesignedWidth);
    EXPECT_EQ(w->OuterHeight(), Tvisual1::DesignedHeight);
    // Not below 100 × 300 of the same outer size.
    w->SetOuterSize(50, 120);
    EXPECT_EQ(w->OuterWidth(), 100);
    EXPECT_EQ(w->OuterHeight(), 300);
}

TEST_F(EvaluationWindowTest, SteppingAlongAChainOfThreeAndOne)
{
    loadChain(0, 2, 3);
    EXPECT_GE(w->PaintCount, 1);
    // The chain is loaded at its last record, so both items for the next record are off and both
    // for the previous one are on.
    EXPECT_FALSE(enabled("Dalsi1"));
    EXPECT_FALSE(enabled("DALSI2"));
    EXPECT_TRUE(enabled("Predchozi1"));
    EXPECT_TRUE(enabled("PREDCHOZI2"));
    trigger("PREDCHOZI2");
    EXPECT_EQ(data.CurrentRecordNumber, 1);
    // The sum equals the record number, which proves that record 1 was read into the buffer and
    // that more than the number moved.
    EXPECT_EQ(data.CurrentRecord.InstantaneousSum(), 1);
    EXPECT_TRUE(enabled("Dalsi1"));
    trigger("Prvni1");
    EXPECT_EQ(data.CurrentRecordNumber, 0);
    // Record numbers count from 0 but chain positions from 1, so record 0 stands at position 1.
    EXPECT_EQ(data.ChainPosition, 1);
    EXPECT_FALSE(enabled("Predchozi1"));
    trigger("Posledni1");
    EXPECT_EQ(data.CurrentRecordNumber, 2);
    // A chain of one: all four disabled.
    loadChain(3, 3, 1);
    // Record 3 is both first and last of its chain, so there is nowhere to step in either
    // direction.
    for (const char* name : {"Dalsi1", "DALSI2", "Predchozi1", "PREDCHOZI2"})
        EXPECT_FALSE(enabled(name)) << name;
}

TEST_F(EvaluationWindowTest, TheDeviceViewRestrictsTheMenuUntilClosed)
{
    // The record is set by hand and no chain is loaded, so the device view starts with nothing to
    // step through.
    w->ShownRecord = &data.CurrentRecord;
    ctx.services.showDeviceView();
    for (const char* name : {"OZNACITZAZNAM1", "ZRUSITOZNACENI1", "VYRADITZAZNAM1", "ZRUSITVYRAZENI1", "OPRAVY1", "Prvni1", "Posledni1"})
        EXPECT_FALSE(enabled(name)) << name;
    // Closing must clear the device view flag; otherwise the restriction would carry over to the
    // chain loaded next.
    w->close();
    EXPECT_EQ(w->DeviceViewFlag, 0);
    EXPECT_FALSE(w->isVisible());
    loadChain(0, 2, 3);
    for (const char* name : {"OZNACITZAZNAM1", "ZRUSITOZNACENI1", "VYRADITZAZNAM1", "ZRUSITVYRAZENI1", "OPRAVY1", "Prvni1", "Posledni1"})
        EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(EvaluationWindowTest, MarkingWritesTheShownEntryOnceAndRedrawsTheBandAlone)
{
    loadChain(0, 2, 3);
    // The count is taken after loading, which paints by itself, so any full repaint caused by
    // marking would show as a difference.
    const int paints = w->PaintCount;
    trigger("OZNACITZAZNAM1");
    const QByteArray marked = linkBytes();
    // A link entry takes 13 bytes and its mark is the last of them, so record 2 has its mark at 2
    // * 13 + 12 = 38.
    EXPECT_EQ(std::uint8_t(marked[2 * 13 + 12]), 1);
    EXPECT_EQ(links.Entry.mark, 1);
    EXPECT_EQ(w->PaintCount, paints); // the band alone
    // Marking again writes nothing.
    QFile::remove(tmp.file("T.id1.probe"));
    trigger("OZNACITZAZNAM1");
    EXPECT_EQ(linkBytes(), marked);
    trigger("ZRUSITOZNACENI1");
    EXPECT_EQ(std::uint8_t(linkBytes()[2 * 13 + 12]), 0);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(EvaluationWindowTest, DiscardAndTakeBackAndARefusedWrite)
{
    loadChain(0, 2, 3);
    trigger("VYRADITZAZNAM1");
    // A data record takes 797 bytes with the discarded mark at offset 697, so record 2 has it at 2
    // * 797 + 697 = 2291.
    EXPECT_EQ(std::uint8_t(dataBytes()[2 * 797 + 697]), 1);
    trigger("ZRUSITVYRAZENI1");
    EXPECT_EQ(std::uint8_t(dataBytes()[2 * 797 + 697]), 0);

    // Another serial number at that place: refused, nothing changed, the error shown.
    const QByteArray before = dataBytes();
    // The number changes in memory while the file still holds 7 at that place, and this mismatch
    // is what makes the write refuse.
    data.CurrentRecord.setSerialNumber(99);
    // The answer is queued before the command, because the error dialog opens and is answered
    // inside trigger().
    dialogs.answer(platform::mrOk);
    trigger("VYRADITZAZNAM1");
    EXPECT_EQ(dataBytes(), before);
    // The mark in memory must stay 0 too, or the window would show as discarded a record that the
    // file keeps as valid.
    EXPECT_EQ(data.CurrentRecord.DiscardedMark(), 0);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("T1357"));
}

// While an operation holds the store it replaces the data file's current record, the
// shown one, between its steps: marking, discarding and the correction write nothing and
// name what runs; afterwards they write the shown record again.
TEST_F(EvaluationWindowTest, NothingIsWrittenToTheShownRecordWhileAnOperationHoldsTheStore)
{
    loadChain(0, 2, 3);
    const QByteArray dataBefore = dataBytes();
    const QByteArray linksBefore = linkBytes();
    {
        // The hold lasts to the end of this block; the commands after the closing brace run with
        // the store free again.
        const StoreHold hold(QStringLiteral("NACTENI DAT ITRON"));
        ASSERT_TRUE(hold);
        for (const char* name : {"OZNACITZAZNAM1", "ZRUSITOZNACENI1", "VYRADITZAZNAM1", "ZRUSITVYRAZENI1", "OPRAVY1"}) {
            SCOPED_TRACE(name);
            // Cleared for each command, so the comparison below also proves that it raised exactly
            // one message.
            dialogs.clear();
            trigger(name);
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("T1460\nNACTENI DAT ITRON\nT1461")});
            EXPECT_EQ(dataBytes(), dataBefore);
            EXPECT_EQ(linkBytes(), linksBefore);
        }
    }
    dialogs.clear();
    trigger("VYRADITZAZNAM1");
    EXPECT_EQ(std::uint8_t(dataBytes()[2 * 797 + 697]), 1);
    trigger("OZNACITZAZNAM1");
    EXPECT_EQ(std::uint8_t(linkBytes()[2 * 13 + 12]), 1);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(EvaluationWindowTest, SwitchesKeepTheirCaptionsAndKeyV)
{
    loadChain(0, 2, 3);
    // The item toggles: its caption is T1180 with the flag at 1 and T1203 once it is back at 0.
    trigger("N13Sumy1");
    EXPECT_EQ(w->ThirdSumsFlag, 1);
    EXPECT_EQ(w->item(QStringLiteral("N13Sumy1"))->text(), QStringLiteral("T1180"));
    trigger("N13Sumy1");
    EXPECT_EQ(w->item(QStringLiteral("N13Sumy1"))->text(), QStringLiteral("T1203"));
    const char* captions[] = {"T1204", "T1205", "T1206"};
    // Three triggers step the mode through 1 and 2 and back to 0, with T1204, T1205 and T1206 as
    // the captions on the way.
    for (int i = 0; i < 3; ++i) {
        trigger("DD1231");
        EXPECT_EQ(w->item(QStringLiteral("DD1231"))->text(), QLatin1String(captions[i]));
    }
    EXPECT_EQ(w->DailyDiagramMode, 0);
    // A language reload keeps the captions of the state.
    trigger("DD1231");
    // The reload happens in mode 1, so the item must come back with T1204 and not with the caption
    // of mode 0.
    w->LoadEvaluationWindowTexts();
    EXPECT_EQ(w->item(QStringLiteral("DD1231"))->text(), QStringLiteral("T1204"));

    // Key V: "12.5" sets 12.5, "12,5" and "" set 0, Cancel keeps the value.
    const std::pair<std::optional<QString>, double> keys[] = {
        {QStringLiteral("12.5"), 12.5}, {QStringLiteral("12,5"), 0}, {QStringLiteral("40"), 40}, {std::nullopt, 40}, {QString(), 0}};
    // The cases run in order on one window and build on each other: Cancel follows 40, so 40 is
    // the value it must keep.
    for (const auto& [text, expected] : keys) {
        dialogs.answerInput(text);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        // sendEvent delivers the key synchronously, so the queued input has been taken and the
        // value set by the time it returns.
        QCoreApplication::sendEvent(w.get(), &key);
        EXPECT_DOUBLE_EQ(w->ReferenceCurrent, expected);
    }
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("T1210"));
    EXPECT_EQ(dialogs.shown().back().prompt, QStringLiteral("T1211"));
    // The current stood at 40 when this last question was asked, yet the dialog's value is "0".
    EXPECT_EQ(dialogs.shown().back().value, QStringLiteral("0"));
}

TEST_F(EvaluationWindowTest, PrintingScalesThePageAndGivesTheWindowBack)
{
    loadChain(0, 2, 3);
    // The page must outlive the target: keep a copy when it ends.
    QImage page;
    // The factory replaces the real printer. Its target writes the finished page into the local
    // picture, which still exists after the window has dropped the target.
    w->setPrintTargetFactory([&] {
        struct Keeping : PicturePrinter {
            QImage* out;
            Keeping(QImage* o) : PicturePrinter(1400, 1500), out(o) {}
            bool end() override
            {
                // The base class ends the painter first, so the picture is copied when nothing
                // paints on it any more.
                const bool ok = PicturePrinter::end();
                *out = this->page;
                return ok;
            }
        };
        return std::make_unique<Keeping>(&page);
    });
    trigger("TISK1");
    EXPECT_EQ(w->PrintingFlag, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs.shown().empty());
    // q = 2: the page white, box 2's top-left border corner black at (122, 232).
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.pixel(5, 5), White);
    EXPECT_EQ(page.pixel(61 * 2, 116 * 2), Black);
    // The boxes still hold the printer layout after the print, in layout units and not multiplied
    // by q. The clipboard check below shows that the screen layout is worked out anew.
    EXPECT_EQ(w->BoxRects[1], (BoxRect{60, 20, 681, 100}));
    // The footer's first line lies at 654 q.
    bool footerInk = false;
    // Looks through 22 rows from y = 1308 for any pixel darker than mid grey, so the test depends
    // on no particular font or glyph shape.
    for (int y = 654 * 2; y < 654 * 2 + 22 && !footerInk; ++y)
        for (int x = 120; x < 400; ++x)
            if (qGray(page.pixel(x, y)) < 128)
                footerInk = true;
    EXPECT_TRUE(footerInk);

    // The clipboard right after the print: the screen page, 626 × 396.
    trigger("PRENESDOCLIP1");
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_EQ(clipboard[0].size(), QSize(626, 396));
    // In the printer layout box 6 would start at (180, 116); a light corner here shows that the
    // copy uses the screen layout.
    EXPECT_EQ(clipboard[0].pixel(120, 96), White); // box 6's light corner
}

TEST_F(EvaluationWindowTest, APrinterThatFailsIsReportedAndTheWindowRecovers)
{
    loadChain(0, 2, 3);
    // Both ways of failing must end alike: the printing flag reset, the cursor restored, and the
    // target's own error text shown under T71.
    for (auto [beginFails, endFails] : {std::pair{true, false}, {false, true}}) {
        w->setPrintTargetFactory([beginFails, endFails] { return std::make_unique<PicturePrinter>(700, 700, beginFails, endFails); });
        dialogs.answer(platform::mrOk);
        trigger("TISK1");
        EXPECT_EQ(w->PrintingFlag, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("T71\nprinter says no"));
    }
}

TEST_F(EvaluationWindowTest, PrintsIntoAPdf)
{
    loadChain(0, 2, 3);
    const QString pdf = tmp.file("page.pdf");
    // No target factory is set here, so the window's own way of printing is used, sent to a file.
    // The setting is global, hence its reset before any check can fail.
    platform::setPrintToPdf(pdf);
    trigger("TISK1");
    platform::setPrintToPdf(QString());
    EXPECT_TRUE(dialogs.shown().empty());
    const QByteArray bytes = testsupport::readFile(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 2000);
}

TEST_F(EvaluationWindowTest, TheWindowCanvasFollowsThePixelRules)
{
    // The reference stays valid across loadChain, which refills the same buffer. The values below
    // must be set after it, as reading the record would overwrite them.
    DataRecord& r = data.CurrentRecord;
    loadChain(0, 2, 3);
    r.setDailyDiagram(5, 1, 400);
    r.setPhaseHistogram(1, 4, 350);
    // Changing the record does not repaint the window, so the page is painted again before its
    // canvas is read.
    w->PaintEvaluation();
    const QImage& img = w->Canvas();
    ASSERT_EQ(img.size(), QSize(628, 400));
    // Box 6 (120, 96, 373, 170), style 4: light top-left and bottom-left, dark top-right
    // and bottom-right; the fill inside.
    EXPECT_EQ(img.pixel(120, 96), White);
    EXPECT_EQ(img.pixel(120, 170), White);
    EXPECT_EQ(img.pixel(373, 96), Grey);
    EXPECT_EQ(img.pixel(373, 170), Grey);
    EXPECT_EQ(img.pixel(121, 169), ButtonFace);
    // The tallest histogram bar: x 155 + 45 .. 215, from base 144 up 38 pixels.
    const QRgb bar = CurveColour(config->CurveColours[0][0]);
    // 350 of 1000 samples are 35 %, and the tallest class is scaled to 38 pixels. The bar
    // therefore reaches row 144 - 38 = 106, and row 105 is already free of it.
    EXPECT_EQ(img.pixel(201, 144 - 38), bar);
    EXPECT_NE(img.pixel(201, 144 - 39), bar);
    EXPECT_NE(img.pixel(201, 144), bar); // the base line is the axis
    // Box 9's end-hour mark (PeriodEnd 14:35): x0 = 130, tick 14 at 155 + 14 × 8 = 267,
    // lime over 268..273 and the two rows below the base 321 + 48.
    EXPECT_EQ(img.pixel(268, 369), Lime);
    EXPECT_EQ(img.pixel(273, 370), Lime);
    // One pixel to the right and one row below the mark must not be lime, which fixes its size and
    // not just its place.
    EXPECT_NE(img.pixel(274, 369), Lime);
    EXPECT_NE(img.pixel(268, 371), Lime);
}

// --- the way in -------------------------------------------------------------------------

namespace {

// Line i reads "Ti", as with the numbered texts of the other fixture, but here the texts come in
// through a language file in the program folder.
QByteArray numberedLanguageFile()
{
    QByteArray bytes;
    for (int i = 0; i < kLanguageTextCount; ++i)
        bytes += "T" + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Starts from files on disk, as the program does: language texts, a saved configuration and a data
// file. The tests then enter through the main window or its arguments.
class GraphFromTheMainWindow : public ::testing::Test {
protected:
    GraphFromTheMainWindow() : scoped(dialogs)
    {
        ctx.programFolder = tmp.folder();
        testsupport::writeFile(tmp.file("oxa1cz.txz"), numberedLanguageFile());
        QDir(tmp.path()).mkdir(QStringLiteral("DATA"));
        Tdataparam1 c(tmp.folder());
        c.DataFolder = tmp.folder() + QStringLiteral("DATA/");
        c.DataFileName = QStringLiteral("S.DB1");
        c.Save();
        // The records are written raw and without a link file. "Vyvod 2" has records 0 and 2 with
        // "Vyvod 1" between them, so its chain has to skip record 1.
        QByteArray bytes;
        for (int i = 0; i < 3; ++i) {
            DataRecord r = plainRecord();
            r.setIdentification(i == 1 ? QStringLiteral("Vyvod 1") : QStringLiteral("Vyvod 2"));
            r.setSerialNumber(i == 1 ? 5 : 7);
            r.setInstantaneousSum(std::uint16_t(i));
            bytes += QByteArray(reinterpret_cast<const char*>(r.data()), int(r.size()));
        }
        testsupport::writeFile(tmp.file("DATA/S.DB1"), bytes);
    }
    ~GraphFromTheMainWindow() override
    {
        // The services are cleared while uvod still exists, because one of them uses it. uvod goes
        // before w, the main window it was built with.
        part.reset();
        ctx.services = {};
        ctx.windows = {};
        uvod.reset();
        w.reset();
        languageTexts().SetLines({});
    }

    void start(const QStringList& args)
    {
        // The main window comes first: ctx.indexStore is dereferenced on the next line, and this
        // fixture does not set it itself.
        w = std::make_unique<THlavni>(ctx, args);
        uvod = std::make_unique<Tuvod001>(*ctx.indexStore, w.get());
        ctx.windows.uvod001 = uvod.get();
        part = std::make_unique<EvaluationPart>(ctx);
        // Set after the part is built, so this version is the one in force. It clicks the window's
        // button at once, where a user would otherwise have to.
        ctx.services.showDataFileWindow = [this](int mode) {
            uvod->OperationMode = std::uint8_t(mode);
            uvod->show();
            uvod->BitBtn1->click();
        };
        // The timer's handler is called directly, so the start-up work runs now and the test need
        // not wait for the timer.
        w->Timer1Timer();
        QCoreApplication::processEvents();
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& s : dialogs.shown())
            t << s.text;
        return t;
    }

    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped;
    AppContext ctx;
    std::unique_ptr<THlavni> w;
    std::unique_ptr<Tuvod001> uvod;
    std::unique_ptr<EvaluationPart> part;
};

} // namespace

TEST_F(GraphFromTheMainWindow, GrafShowsTheLastRecordOfTheRow)
{
    start({});
    Tvisual1* v = ctx.windows.visual1;
    ASSERT_TRUE(v);
    w->DBGrid1->selectRow(1); // "Vyvod 2"
    ctx.config->RecalcHistogramByTrafoPower = 1; // as PARAMETRY switches it on
    dialogs.answer(platform::mrOk); // no transformer rating
    w->item(QStringLiteral("NACATENI1"))->trigger();
    EXPECT_TRUE(v->isVisible());
    ASSERT_EQ(v->ShownRecord, &ctx.dataFile->CurrentRecord);
    // Record 2 is the last of the chain 0, 2, so its sum of 2 shows that the chain's end was
    // loaded and not its first record.
    EXPECT_EQ(ctx.dataFile->CurrentRecord.InstantaneousSum(), 2);
    // Without a transformer rating there is no reference current to work with, so the switch stays
    // off although the recalculation was asked for.
    EXPECT_EQ(v->UseReferenceCurrent, 0);
    EXPECT_TRUE(texts().contains(QStringLiteral("T1440\nT1441")));
    EXPECT_TRUE(v->item(QStringLiteral("Predchozi1"))->isEnabled());
    EXPECT_FALSE(v->item(QStringLiteral("Dalsi1"))->isEnabled());
    EXPECT_GE(v->PaintCount, 1);
}

TEST_F(GraphFromTheMainWindow, ViewOptionShowsAKnownIdentification)
{
    // Queued before start(), which handles the arguments and may open dialogs before it returns.
    dialogs.answer(platform::mrOk);
    start({QStringLiteral("/v:"), QStringLiteral("Vyvod 1"), QStringLiteral("5")});
    Tvisual1* v = ctx.windows.visual1;
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isVisible());
    ASSERT_TRUE(v->ShownRecord);
    // Record 1 is the one with both this identification and serial number 5.
    EXPECT_EQ(v->ShownRecord->InstantaneousSum(), 1);
    EXPECT_EQ(v->UseReferenceCurrent, 0); // the configuration starts without the transformer
    EXPECT_FALSE(texts().contains(QStringLiteral("T377\nT378")));
}

TEST_F(GraphFromTheMainWindow, ViewOptionOfAnUnknownIdentification)
{
    dialogs.answer(platform::mrOk).answer(platform::mrOk).answer(platform::mrOk);
    // Serial number 5 exists, but under "Vyvod 1", so a matching number alone must not be enough
    // to find a record.
    start({QStringLiteral("/v:"), QStringLiteral("Vyvod 9"), QStringLiteral("5")});
    EXPECT_TRUE(texts().contains(QStringLiteral("T377\nT378")));
}
