// One operation on the files of a folder, in a process whose file calls the recorder
// (file_call_recorder.c) logs; what the operation reports done is marked in the log:
//     powercut_helper <operation> <folder/> [<input file>]
// The folder is the program folder, its DATA/ the data folder (K.DB1); the input file, outside
// it, is the exchange file of "import", the other data file of "append" and the other
// register of "merge". The operations and their marks:
//     store       three records stored as a device read stores them   "stored <record>"
//     newfile     the same three records into a new data file N.DB1     "stored <record>"
//     import      the exchange file, two records a batch               "imported <count>"
//     purge       the discarded records deleted                        "purged"
//     rename      the chain A renamed                                   "renamed"
//     correction  record 4 written back changed                         "written"
//     append      the other data file appended, then the opening steps  "appended <count>", "reopened"
//     regpurge    the register's history rows purged                    "purged"
//     merge       the other register merged                             "row" after each row, "merged <count>"
//     timetable   sprcas2.db made                                       "created"
//     read        the unattended read ("/s:") of a simulated ammeter      "read"
//     timeedit    a year's change to summer time edited and stored      "edited"
#include "file_call_recorder.h"
#include "power_cut_cases.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "device/device_operations.h"
#include "device/device_timing.h"
#include "device/ovlcom1.h"
#include "device/time_management.h"
#include "device/time_table.h"
#include "device/time_table_checks.h"
#include "sim/simulator.h"
#include "support/numbered_texts.h"
#include "store/data_file_append.h"
#include "store/data_file_operations.h"
#include "store/ident_register.h"
#include "store/identification_rename.h"
#include "store/index_store.h"
#include "store/register_maintenance.h"
#include "support/quiet_merge_view.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/serial_port.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <string>

namespace {

void mark(const QString& text) { oxaFileCallMark(text.toUtf8().constData()); }

struct Store {
    explicit Store(const QString& folder, const QString& name = QStringLiteral("K.DB1")) : data(&links), store(data, links)
    {
        store.setDataFile(folder + QStringLiteral("DATA/"), name);
        opened = store.OpeningSteps();
    }
    hakuj links;
    dbfOXA data;
    IndexStore store;
    bool opened = false;
};

// The read's windows: a log nobody looks at, an entry window never asked, an ask page that
// cancels (the unattended read needs none).
struct QuietLog final : CommunicationWindow {
    void ClearLog() override { lines = 0; }
    void LogLine(const QString&) override { ++lines; }
    int LineCount() const override { return lines; }
    void ReplaceLine(int, const QString&) override {}
    void SetPollTimerEnabled(bool on) override { timer = on; }
    bool PollTimerEnabled() const override { return timer; }
    int lines = 0;
    bool timer = false;
};

struct NoEntry final : DeviceEntryWindow {
    void ShowClockPageModal() override {}
    void ShowPrimaryPageModal() override {}
    bool ClockSetFlag() const override { return false; }
    bool NewPrimaryRequested() const override { return false; }
    int NewPrimaryCurrent() const override { return 0; }
};

struct CancelledAskPage final : RegisterAskPage {
    explicit CancelledAskPage(IdentRegister& reg) : reg(reg) {}
    void showAskPage(const QString&) override {}
    void setAskSerialText(const QString& t) override { serial = t; }
    QString askSerialText() const override { return serial; }
    void setAskIdentificationText(const QString& t) override { ident = t; }
    QString askIdentificationText() const override { return ident; }
    void setAskDateText(const QString&) override {}
    void focusAskIdentification() override {}
    void execAskPage() override { reg.askPageCancel(); }
    IdentRegister& reg;
    QString serial, ident;
};

// The unattended read ("/s:") of a simulated ammeter whose serial the register does not
// hold: the register gets the command line's identification, the record is stored. The
// stored record's bytes go to output (outside the folder) for the test to compare.
int readDevice(const QString& folder, const QString& output)
{
    testsupport::useNumberedTexts();
    class Clock final : public platform::Clock {
    public:
        std::uint32_t tickCount() override { return system_.tickCount(); }
        QDateTime now() override { return QDateTime(powercut::kReadDay, QTime(9, 0)); }
        void sleepMs(std::uint32_t ms) override { system_.sleepMs(ms); }

    private:
        platform::SystemClock system_;
    } clock;
    platform::ScopedClock useClock(clock);
    ScopedDeviceTimeFactor fast(0.2);

    Store s(folder);
    IdentRegister reg(folder);
    if (!s.opened || !reg.OpenRegisterTable())
        return 3;
    CancelledAskPage page(reg);
    reg.setAskPage(&page);
    Tdataparam1 config(folder);
    config.DataFolder = folder + QStringLiteral("DATA/");
    config.DataFileName = QStringLiteral("K.DB1");
    TimeTable table(folder);
    table.OpenDstTable();
    TimeTableChecks checks(table, [] {});
    AppContext ctx;
    ctx.programFolder = folder;
    ctx.config = &config;
    ctx.dataFile = &s.data;
    ctx.linkFile = &s.links;
    ctx.indexStore = &s.store;
    ctx.identRegister = &reg;
    ctx.timeTable = &table;
    ctx.services.isDataFileOpen = [&] { return s.data.IsOpen; };
    ctx.services.recordCount = [&] { return int(s.data.RecordCount); };
    ctx.services.indexRowCount = [&] { return int(s.store.IndexRowCount()); };
    ctx.commandLine.OptionReadFlag = 1;
    ctx.commandLine.CommandLineIdentification = powercut::kReadIdentification;

    oxasim::DeviceState state = oxasim::DeviceState::ammeter(powercut::kReadSerial);
    state.clockRuns = false;
    oxasim::Simulator sim(std::move(state));
    std::string error;
    if (!sim.start(&error))
        return 4;
    platform::setSerialPortPath(QStringLiteral("COM1"), QString::fromStdString(sim.path()));
    platform::setSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/nonexistent/oxa-tty"));
    NoEntry entry;
    QuietLog w;
    const std::int32_t before = s.data.RecordCount;
    {
        DeviceOperations ops(ctx, DeviceOperationSeams{&checks, &table, &entry, [](DataRecord*) {}, [](DataRecord*) {},
                                                       [] { return false; }, [] {}});
        ops.ReadDeviceData(w);
    }
    EndSerialLink();
    if (s.data.RecordCount != before + 1)
        return 1;
    s.data.Read(before);
    QFile out(output);
    if (s.data.Status != 0 || !out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char*>(s.data.CurrentRecord.data()), DataRecordSize) != DataRecordSize)
        return 1;
    mark(QStringLiteral("read"));
    return 0;
}

int run(const std::string& what, const QString& folder, const QString& input)
{
    if (what == "read")
        return readDevice(folder, input);
    if (what == "store" || what == "newfile") {
        Store s(folder, what == "store" ? QStringLiteral("K.DB1") : powercut::kNewDataFile);
        if (!s.opened)
            return 3;
        for (const DataRecord& r : powercut::readRecords()) {
            s.data.CurrentRecord = r;
            if (!s.store.StoreReadRecord(true))
                return 1;
            mark(QStringLiteral("stored %1").arg(s.data.RecordCount - 1));
        }
        return 0;
    }
    if (what == "import") {
        Store s(folder);
        if (!s.opened)
            return 3;
        DataFileOperations ops(s.store, s.data, s.links);
        ops.ImportBatchRecords = 2;
        ops.OperationMode = 3;
        ops.PrepareForShow();
        ops.ExchangeFileName = input;
        ops.ImportRecords();
        mark(QStringLiteral("imported %1").arg(ops.ProcessedCount));
        return 0;
    }
    if (what == "purge") {
        Store s(folder);
        if (!s.opened)
            return 3;
        DataFileOperations ops(s.store, s.data, s.links);
        ops.OperationMode = 4;
        ops.PrepareForShow();
        ops.DeleteDiscardedRecords();
        mark(QStringLiteral("purged"));
        return 0;
    }
    if (what == "rename") {
        Store s(folder);
        if (!s.opened)
            return 3;
        if (RenameIdentification(s.store, s.data, QStringLiteral("A"), powercut::kRenamedId) != RenameOutcome::Renamed)
            return 1;
        mark(QStringLiteral("renamed"));
        return 0;
    }
    if (what == "correction") {
        Store s(folder);
        if (!s.opened)
            return 3;
        s.data.Read(powercut::kCorrectedRecord);
        s.data.CurrentRecord = powercut::correctedRecord();
        s.data.WriteBackChecked(powercut::kCorrectedRecord);
        if (s.data.Status != 0)
            return 1;
        mark(QStringLiteral("written"));
        return 0;
    }
    if (what == "append") {
        Store s(folder);
        if (!s.opened)
            return 3;
        DataFileAppend append(s.data);
        if (!append.ChooseFile(input))
            return 1;
        append.AppendDataFileRecords();
        append.CloseChosenFile();
        mark(QStringLiteral("appended %1").arg(append.AppendedCount));
        if (!s.store.OpeningSteps()) // as the main window does when the append window closes
            return 1;
        mark(QStringLiteral("reopened"));
        return 0;
    }
    if (what == "regpurge") {
        IdentRegister reg(folder);
        if (!reg.OpenRegisterTable())
            return 3;
        if (!RegisterPurgeDiscarded(reg))
            return 1;
        mark(QStringLiteral("purged"));
        return 0;
    }
    if (what == "merge") {
        IdentRegister reg(folder);
        if (!reg.OpenRegisterTable())
            return 3;
        testsupport::QuietMergeView view;
        const MergeResult r = RegisterMergeFile(reg, view, folder, [](const char*) { mark(QStringLiteral("row")); });
        if (!r.ran)
            return 1;
        mark(QStringLiteral("merged %1").arg(r.transferred));
        return 0;
    }
    if (what == "timetable") {
        TimeTable t(folder);
        t.OpenDstTable();
        if (!t.isOpen())
            return 1;
        mark(QStringLiteral("created"));
        return 0;
    }
    if (what == "timeedit") {
        TimeTable t(folder);
        t.OpenDstTable();
        if (!t.isOpen())
            return 3;
        t.CheckTimeTableYear(std::uint16_t(powercut::kEditedYear), false);
        TimeManagement m(t);
        m.ShowRow();
        m.SetChangeEntry(TimeManagement::SummerDay, QString::number(powercut::kEditedSummerDay));
        m.SetDateEntry(TimeManagement::DiagramDay, QStringLiteral("1"));
        m.SetDateEntry(TimeManagement::DiagramMonth, QStringLiteral("6"));
        m.SetDateEntry(TimeManagement::DiagramYear, QString::number(powercut::kEditedYear));
        if (!m.Ok())
            return 1;
        mark(QStringLiteral("edited"));
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString input = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    platform::ScriptedDialogs quiet; // every question answered Yes, the file dialog the input file
    quiet.setAutoOk(true);
    if (!input.isEmpty())
        quiet.answerFile(input);
    for (int i = 0; i < 20; ++i)
        quiet.answer(platform::mrYes).answerInput(QString());
    platform::ScopedDialogs scoped(quiet);
    const int rc = run(argv[1], QString::fromLocal8Bit(argv[2]), input);
    std::printf("EXIT %d\n", rc);
    return rc;
}
