// The rules of the main window's panel buttons over a real data file, index table and
// register: the find, the printout and its question, the calculated columns, the register
// edit with the rename, and the saved list.
#include "shell/panel_commands.h"

#include "core/app_context.h"
#include "core/io_messages.h"
#include "platform/file_util.h"
#include "platform/printer.h"
#include "store/data_file.h"
#include "store/ident_register.h"
#include "store/identification_rename.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "store/store_fixtures.h"
#include "support/shell_fixtures.h"

#include <QCoreApplication>
#include <QFile>

using namespace platform;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

struct GridView : IndexView {
    QStringList shown; // "grid" / "wait" as the store switched them
    void setCountLabels(const QString&, const QString&) override {}
    void setDataFileLabel(const QString&) override {}
    void setGridShown(bool on) override { shown << (on ? "grid" : "wait"); }
};

class PanelTest : public shelltest::ShellTest {
protected:
    PanelTest()
    {
        // Rows in key order: "A" (1000, two records), "B" (1002), "Č-1" (1001).
        writeFile(tmp.file("T.DB1"), storetest::dataFileBytes({{q("A"), 1000}, {q("Č-1"), 1001}, {q("B"), 1002}, {q("A"), 1000}}));
        store.setView(&view);
        store.ApplyTexts();
        store.setDataFile(tmp.folder(), "T.DB1");
        EXPECT_TRUE(store.OpeningSteps());
        EXPECT_TRUE(reg.OpenRegisterTable());
        // 1000: a valid row and a history row; 1001: a valid row with a long rating;
        // 1002: only a history row.
        const QString ins = q("INSERT INTO ident VALUES (%1, '%2', '2001-02-03', '%3', '%4', '%5', NULL, NULL)");
        testsupport::runSql(reg.registerPath(), {ins.arg(1000).arg(q("A"), q("NE"), q("TS ŽILINA"), q("400")),
                                                 ins.arg(1000).arg(q("OLD"), q("ANO"), q("TS STARA"), q("250")),
                                                 ins.arg(1001).arg(q("Č-1"), q("NE"), q("TRAFOSTANICE ČÍSLO 1"), q("1234567890")),
                                                 ins.arg(1002).arg(q("B"), q("ANO"), q("TS B"), q("630"))});
        QCoreApplication::processEvents();
        ctx.programFolder = tmp.folder();
        ctx.indexStore = &store;
        ctx.dataFile = &data;
        ctx.linkFile = &links;
        ctx.identRegister = &reg;
        dialogs.clear();
        view.shown.clear();
    }
    ~PanelTest() override
    {
        setAtomicWriteFault(nullptr);
        setPrintToPdf({});
        setPrintedLineObserver({});
    }

    QString currentIdentification() { return store.indexTable().stringValue(q("Identifikace")); }
    TableModel& model() { return store.gridModel(); }
    IndexList allColumns() { return IndexListOf(model(), {}); }

    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    GridView view;
    IdentRegister reg{tmp.folder()};
    AppContext ctx;
};

TEST_F(PanelTest, FindSerialAsksScansAndTellsWhatItDidNotFind)
{
    const struct {
        std::optional<QString> typed;
        bool found;
        QString current; // the current row afterwards
        QStringList messages;
        QStringList gridShown;
    } cases[] = {
        {std::nullopt, false, "A", {}, {}},
        {q("12a"), false, "A", {"<529>"}, {}},
        {q("99999999999"), false, "A", {"<529>"}, {}},
        {q("1002"), true, "B", {}, {"wait", "grid"}},
        {q(" 1001 "), true, q("Č-1"), {}, {"wait", "grid"}},
        {q("1000"), true, "A", {}, {"wait", "grid"}},
        {q("999"), false, q("Č-1"), {"<527> 999<528>"}, {"wait", "grid"}}, // the scan ends on the last row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("(cancelled)").toStdString());
        ASSERT_TRUE(store.indexTable().first());
        dialogs.clear();
        view.shown.clear();
        dialogs.answerInput(c.typed);
        EXPECT_EQ(FindSerialInIndex(store), c.found);
        EXPECT_EQ(currentIdentification(), c.current);
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_EQ(view.shown, c.gridShown);
        ASSERT_FALSE(dialogs.shown().empty());
        const auto& box = dialogs.shown().front();
        EXPECT_EQ(box.sort, ScriptedDialogs::Shown::Input);
        EXPECT_EQ(box.text, "NAJIT V.C. OXA");
        EXPECT_EQ(box.prompt, "<525>");
        EXPECT_EQ(box.value, "1000");
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(dialogs.shown().back().kind, mkError);
        }
        EXPECT_TRUE(dialogs.unexpected().isEmpty());
    }
}

TEST_F(PanelTest, FillTakesStationAndRatingOfTheValidEntryUntilTheRowsAreReadAgain)
{
    FillStationColumns(model(), reg);
    const struct {
        QString ident, station, trafo;
    } expected[] = {
        {"A", q("TS ŽILINA"), "400"},                       // the valid row, not the history row
        {"B", "", ""},                                      // only a history row
        {q("Č-1"), q("TRAFOSTANICE ČÍSLO 1"), "12345678"}, // the rating cut to 8 characters
    };
    ASSERT_EQ(model().rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(model().data(model().index(r, GridIdentification)).toString(), expected[r].ident);
        EXPECT_EQ(model().data(model().index(r, GridStation)).toString(), expected[r].station);
        EXPECT_EQ(model().data(model().index(r, GridTrafo)).toString(), expected[r].trafo);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // A new reading of the rows (a stored record, a rebuild) empties them, as the table's
    // calculated-fields handler does.
    model().refresh();
    EXPECT_EQ(model().data(model().index(0, GridStation)).toString(), QString());

    // Without an open register nothing is filled and nothing is asked.
    IdentRegister closed(tmp.folder() + "nowhere/");
    FillStationColumns(model(), closed);
    EXPECT_EQ(model().data(model().index(0, GridStation)).toString(), QString());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(PanelTest, TheListHasTheShownColumnsAndTheFileIsExactlySemicolonsCp1250AndCrLf)
{
    FillStationColumns(model(), reg);
    const IndexList all = allColumns();
    ASSERT_EQ(all.columns.size(), 5u);
    EXPECT_EQ(all.columns[0].name, "Identifikace");
    EXPECT_EQ(all.columns[0].title, "<308>");
    EXPECT_EQ(all.columns[4].name, "Trafo");
    EXPECT_EQ(all.columns[4].width, 8);

    const QByteArray expected = QByteArray("Identifikace;VcOXA;Celkem;Stanice;Trafo;\r\n")
        + "A;1000;2;TS \x8EILINA;400;\r\n"
        + "B;1002;1;;;\r\n"
        + "\xC8-1;1001;1;TRAFOSTANICE \xC8\xCDSLO 1;12345678;\r\n";
    EXPECT_EQ(IndexListFileBytes(all), expected);

    // Hidden columns are left out of both the file and the printout.
    const IndexList shown = IndexListOf(model(), [](int c) { return c != GridStation; });
    EXPECT_EQ(IndexListFileBytes(shown), QByteArray("Identifikace;VcOXA;Celkem;Trafo;\r\n") + "A;1000;2;400;\r\n"
                                             + "B;1002;1;;\r\n" + "\xC8-1;1001;1;12345678;\r\n");
    const QStringList lines = IndexListPrintLines(shown);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], q("<308>                <309>       <310>       Trafo   "));
    EXPECT_EQ(lines[3], q("Č-1                  1001        1           12345678"));
}

TEST_F(PanelTest, SaveWritesTheChosenFileOrKeepsTheOldOneAndSaysWhy)
{
    const QString path = tmp.file("list.txt");
    writeFile(path, "old contents");
    const IndexList list = allColumns();

    dialogs.answerFile(std::nullopt);
    EXPECT_FALSE(SaveIndexList(list));
    EXPECT_EQ(readFile(path), "old contents");

    setAtomicWriteFault([](const QString&) { return 5; });
    dialogs.answerFile(path);
    EXPECT_FALSE(SaveIndexList(list));
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_FALSE(QFile::exists(path + ".~new"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().front(), FileFailureMessage(q("<312>"), path, 5));
    EXPECT_TRUE(dialogs.messages().front().startsWith("<312> " + path + "\n<25>"));
    EXPECT_EQ(dialogs.shown().back().kind, mkError);

    setAtomicWriteFault(nullptr);
    dialogs.clear();
    dialogs.answerFile(path);
    EXPECT_TRUE(SaveIndexList(list));
    EXPECT_EQ(readFile(path), IndexListFileBytes(list));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

TEST_F(PanelTest, PrintAsksAboveOneHundredEightyRows)
{
    const struct {
        int rows;
        std::optional<int> answer; // the question's answer; none: no question
        bool printed;
    } cases[] = {
        {0, std::nullopt, true},
        {180, std::nullopt, true},
        {181, mrYes, true},
        {181, mrNo, false},
        {500, mrNo, false},
    };
    QStringList printed;
    setPrintedLineObserver([&](const QString& text, bool) { printed << text; });
    setPrintToPdf(tmp.file("list.pdf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        IndexList list;
        list.columns = {{"Identifikace", "Identifikace", 20}, {"VcOXA", "V.c.", 11}};
        for (int r = 0; r < c.rows; ++r)
            list.rows.push_back({QStringLiteral("ID%1").arg(r), QString::number(1000 + r)});
        printed.clear();
        dialogs.clear();
        if (c.answer)
            dialogs.answer(*c.answer);
        EXPECT_EQ(PrintIndexList(list), c.printed);
        if (c.answer) {
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Vytiskne se : %1 radku.\n<318>").arg(c.rows)});
            EXPECT_EQ(dialogs.shown().front().buttons, mbYesNo);
        } else {
            EXPECT_TRUE(dialogs.messages().isEmpty());
        }
        EXPECT_EQ(printed.size(), c.printed ? c.rows + 1 : 0);
        if (c.printed) {
            EXPECT_EQ(printed.front(), q("Identifikace         V.c.       "));
        }
        if (c.printed && c.rows > 0) {
            EXPECT_EQ(printed.back(), QStringLiteral("ID%1").arg(c.rows - 1).leftJustified(21) + QString::number(999 + c.rows).leftJustified(11));
        }
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
}

TEST_F(PanelTest, EditShowsTheSerialsEntryAndCarriesAChangedIdentificationIntoTheDataFile)
{
    const QString notFound = q("<527>1002 nenalezeno v identifikacich !\n"
                               "Pouzijte menu DATABAZE-IDENTIFIKACE pro zadani nove identifikace.");
    const QString question = q("Byla zjistena zmena identifikace v seznamu identifikaci !\n"
                               "Chcete zmenit identifikaci na novou i v aktualnim datovem souboru ?\n"
                               "Pozor, zda nebyl OXA premisten !");
    const struct {
        const char* row;
        const char* renamedInRegister; // what the edit page leaves as the entry's identification
        std::optional<int> answer;
        QStringList messages;
        QStringList renames;
    } cases[] = {
        {"B", nullptr, std::nullopt, {notFound}, {}},   // 1002 has no valid entry
        {"A", nullptr, std::nullopt, {}, {}},           // entry unchanged
        {"A", "A NEW", mrNo, {question}, {}},           // changed, not carried over
        {"A", "A NEWER", mrYes, {question}, {"A -> A NEWER"}},
    };
    std::vector<std::int32_t> shownSerials;
    const char* renameTo = nullptr;
    QStringList renames;
    ctx.services.showRegisterEntryOfSerial = [&](std::uint32_t serial) {
        shownSerials.push_back(std::int32_t(serial));
        if (!reg.validRowOf(std::int32_t(serial)))
            return false;
        if (renameTo)
            testsupport::runSql(reg.registerPath(), {q("UPDATE ident SET \"Identifikace\" = '%1' WHERE \"VcOXA\" = %2 AND "
                                                       "\"Nasmazani\" = 'NE'")
                                                         .arg(q(renameTo))
                                                         .arg(serial)});
        return true;
    };
    ctx.services.renameIdentification = [&](const QString& oldId, const QString& newId) {
        renames << oldId + " -> " + newId;
        return RenameIdentification(store, data, oldId, newId) == RenameOutcome::Renamed;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renamedInRegister ? c.renamedInRegister : c.row);
        ASSERT_TRUE(store.indexTable().findKey({q(c.row)}));
        const std::int32_t serial = store.indexTable().intValue(q("VcOXA"));
        renameTo = c.renamedInRegister;
        shownSerials.clear();
        renames.clear();
        dialogs.clear();
        if (c.answer)
            dialogs.answer(*c.answer);
        EditRegisterEntryOfSelectedRow(ctx);
        EXPECT_EQ(shownSerials, std::vector<std::int32_t>{serial});
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_EQ(renames, c.renames);
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
    // The chain of "A" is renamed in the data file and the index was rebuilt.
    Table& t = store.indexTable();
    EXPECT_FALSE(t.findKey({q("A")}));
    ASSERT_TRUE(t.findKey({q("A NEWER")}));
    EXPECT_EQ(t.intValue(q("Celkem")), 2);
    for (std::int32_t r : {0, 3}) {
        data.Read(r);
        EXPECT_EQ(data.CurrentRecord.Identification(), "A NEWER");
    }

    // Without a selected row nothing is shown.
    t.close();
    shownSerials.clear();
    EditRegisterEntryOfSelectedRow(ctx);
    EXPECT_TRUE(shownSerials.empty());
}

} // namespace
