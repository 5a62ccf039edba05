/*
 * Carries out the panel's commands as free functions that keep no state between calls. IndexListOf
 * turns a grid model into plain text rows, from which IndexListPrintLines and IndexListFileBytes
 * build the contents that PrintIndexList and SaveIndexList send out. The other commands work on
 * live data: FindSerialInIndex moves the current row of the index table,
 * EditRegisterEntryOfSelectedRow starts from that current row, and FillStationColumns writes
 * register values into the model. Printing and saving log a failure, show it and return false.
 */
#include "shell/panel_commands.h"

#include "core/app_context.h"
#include "core/io_messages.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "platform/cp1250.h"
#include "platform/dialogs.h"
#include "platform/file_util.h"
#include "platform/log.h"
#include "platform/printer.h"
#include "platform/table_model.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/serial_input.h"

using namespace platform;

namespace {

const QString fIdent = QStringLiteral("Identifikace");
const QString fSerial = QStringLiteral("VcOXA");

// Display widths of the grid's fields: a text its size, a 32-bit number the eleven
// characters of its widest value.
int displayWidthOf(int column)
{
    // The cases are column numbers of the model, not positions among the shown columns. The serial
    // number falls to the default: -2147483648 has eleven characters.
    switch (column) {
    case GridIdentification: return 20;
    case GridStation: return kGridStationSize;
    case GridTrafo: return kGridTrafoSize;
    default: return 11;
    }
}

// Never cuts: "abc" at width 5 gets two blanks, while a text longer than the width stays whole and
// pushes the rest of its line to the right.
QString padded(const QString& s, int width) { return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' ')); }

} // namespace

// An empty function in shown takes all columns.
IndexList IndexListOf(const TableModel& model, const std::function<bool(int column)>& shown)
{
    IndexList list;
    // Keeps the model's column numbers, so the values of a row line up with list.columns when
    // columns are left out. With columns 0 and 2 shown, the second value of a row comes from
    // column 2.
    std::vector<int> picked;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (shown && !shown(c))
            continue;
        picked.push_back(c);
        list.columns.push_back({model.columns()[std::size_t(c)].field,
                                model.headerData(c, Qt::Horizontal).toString(), displayWidthOf(c)});
    }
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList values;
        for (int c : picked)
            values << model.data(model.index(r, c)).toString();
        list.rows.push_back(std::move(values));
    }
    return list;
}

// Without an answer to the question the table is not touched and no message appears, so false does
// not always mean that the number is missing.
bool FindSerialInIndex(IndexStore& store)
{
    const std::optional<SerialAnswer> asked = AskSerialNumber(QStringLiteral("NAJIT V.C. OXA"));
    if (!asked)
        return false;
    Table& t = store.indexTable();
    IndexView* view = store.view();
    if (view)
        view->setGridShown(false);
    bool found = false;
    if (t.isOpen()) {
        // The break leaves the table on the matching row, which is how the result reaches the
        // grid. With duplicate serials the first one wins; an empty table ends the loop at once.
        for (bool on = t.first(); on && !t.eof(); on = t.next()) {
            if (t.intValue(fSerial) == asked->serial) {
                found = true;
                break;
            }
        }
    }
    // Must run whether or not the row was found, or the grid would stay hidden; that is why the
    // scan breaks instead of returning.
    if (view)
        view->setGridShown(true);
    if (!found)
        ShowSerialNotFound(asked->typed);
    return found;
}

// Widths 20 and 11 give lines of 32 characters, the second column starting after 21. A row with
// fewer values than columns is filled up with blanks.
QStringList IndexListPrintLines(const IndexList& list)
{
    auto line = [&](const auto& valueOf) {
        QString s;
        for (std::size_t c = 0; c < list.columns.size(); ++c) {
            if (c > 0)
                s += QLatin1Char(' ');
            s += padded(valueOf(c), list.columns[c].width);
        }
        return s;
    };
    QStringList lines;
    lines << line([&](std::size_t c) { return list.columns[c].title; });
    for (const QStringList& row : list.rows)
        lines << line([&](std::size_t c) { return c < std::size_t(row.size()) ? row[qsizetype(c)] : QString(); });
    return lines;
}

// 180 rows print at once, 181 bring up the question; the title line is not counted. A refusal also
// returns false, but without an error message.
bool PrintIndexList(const IndexList& list)
{
    const int rows = int(list.rows.size());
    if (rows > kPrintQuestionRows
        && ShowMessageBox(QStringLiteral("Vytiskne se : ") + QString::number(rows) + QStringLiteral(" radku.") + QLatin1Char('\n')
                              + lt(318),
                          mkWarning, mbYesNo)
            != mrYes)
        return false;
    const QStringList lines = IndexListPrintLines(list);
    TextPrinter printer(lt(250));
    // Derived from the same lines that are written below, and set before begin().
    printer.setTableColumns(TableColumns(lines));
    if (!printer.begin()) {
        logLine(QStringLiteral("The list of identifications was not printed: %1").arg(printer.errorText()));
        ShowMessageBox(printer.errorText(), mkError, mbOK);
        return false;
    }
    for (const QString& line : lines)
        printer.writeLine(line);
    // The loop above does not check its writes, so a failure of the job is looked for here as
    // well.
    if (!printer.end()) {
        logLine(QStringLiteral("The list of identifications was not printed: %1").arg(printer.errorText()));
        ShowMessageBox(printer.errorText(), mkError, mbOK);
        return false;
    }
    return true;
}

void FillStationColumns(TableModel& model, IdentRegister& reg)
{
    if (!reg.isOpen())
        return;
    for (int r = 0; r < model.rowCount(); ++r) {
        // A value that is no number becomes 0 and is looked up as serial 0.
        const std::int32_t serial = model.data(model.index(r, GridSerial)).toInt();
        const std::optional<RegisterRow> entry = reg.validRowOf(serial);
        // A serial without a valid entry gets an empty text, which also clears what an earlier
        // fill left there.
        model.setCalculatedValue(r, GridStation, entry ? entry->station.left(kGridStationSize) : QString());
        model.setCalculatedValue(r, GridTrafo, entry ? entry->trafo.left(kGridTrafoSize) : QString());
    }
}

void EditRegisterEntryOfSelectedRow(AppContext& ctx)
{
    if (!ctx.indexStore)
        return;
    Table& t = ctx.indexStore->indexTable();
    if (!t.isOpen() || !t.hasRow())
        return;
    // Both values are read before the register window opens, so the comparison and the rename
    // below use the identification the row had at the start.
    const std::int32_t serial = t.intValue(fSerial);
    const QString rowIdentification = t.stringValue(fIdent);
    const AppServices& s = ctx.services;
    if (!s.showRegisterEntryOfSerial) {
        logLine(QStringLiteral("The register's edit page is not part of this build"));
        return;
    }
    if (!s.showRegisterEntryOfSerial(std::uint32_t(serial))) {
        ShowMessageBox(lt(527) + QString::number(serial) + QStringLiteral(" nenalezeno v identifikacich !") + QLatin1Char('\n')
                           + QStringLiteral("Pouzijte menu DATABAZE-IDENTIFIKACE pro zadani nove identifikace."),
                       mkError, mbOK);
        return;
    }
    if (!ctx.identRegister)
        return;
    // Looked up after the register call has returned, so that a change made there is seen. An
    // unchanged identification ends the command without a question.
    const std::optional<RegisterRow> entry = ctx.identRegister->validRowOf(serial);
    if (!entry || entry->identification == rowIdentification)
        return;
    if (ShowMessageBox(QStringLiteral("Byla zjistena zmena identifikace v seznamu identifikaci !\n"
                                      "Chcete zmenit identifikaci na novou i v aktualnim datovem souboru ?\n"
                                      "Pozor, zda nebyl OXA premisten !"),
                       mkWarning, mbYesNo)
        != mrYes)
        return;
    // The old identification goes first, the new one second.
    RunService(s.renameIdentification, "The rename of an identification", rowIdentification, entry->identification);
}

// The values 12 and AB give "12;AB;" and CR LF, so the last value has its separator too.
QByteArray IndexListFileBytes(const IndexList& list)
{
    auto line = [](const QStringList& values) {
        QString s;
        for (const QString& v : values)
            s += v + QLatin1Char(';');
        return toCp1250(s) + "\r\n";
    };
    QStringList names;
    for (const IndexListColumn& c : list.columns)
        names << c.name;
    QByteArray bytes = line(names);
    for (const QStringList& row : list.rows)
        bytes += line(row);
    return bytes;
}

// A cancelled dialog or an empty name returns false silently; a failed write returns false after a
// message.
bool SaveIndexList(const IndexList& list)
{
    FileDialogRequest req;
    req.filter = QStringLiteral("TXT (*.txt *.TXT)");
    req.defaultSuffix = QStringLiteral("TXT");
    const std::optional<QString> chosen = dialogs().saveFileName(req);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString path = *chosen;
    // The contents are complete before the file is touched; 0 means success.
    const int io = writeFileAtomically(path, IndexListFileBytes(list));
    if (io != 0) {
        logLine(QStringLiteral("The list of identifications could not be saved to %1 (I/O result %2)").arg(path).arg(io));
        ShowMessageBox(FileFailureMessage(lt(312), path, io), mkError, mbOK);
        return false;
    }
    logLine(QStringLiteral("The list of identifications was saved to %1").arg(path));
    return true;
}
