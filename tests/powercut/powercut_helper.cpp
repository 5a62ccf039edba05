// One operation on the files of a folder, in a process whose file calls the recorder
// (file_call_recorder.c) logs; what the operation reports done is marked in the log:
//     powercut_helper <operation> <folder/> [<input file>]
// The folder is the program folder and the data folder (K.DB1); the input file, outside
// it, is the exchange file of "import", the other data file of "append" and the other
// register of "merge". The operations and their marks:
//     store       three records stored as a device read stores them   "stored <record>"
//     import      the exchange file, two records a batch               "imported <count>"
//     purge       the discarded records deleted                        "purged"
//     rename      the chain A renamed                                   "renamed"
//     correction  record 4 written back changed                         "written"
//     append      the other data file appended, then the opening steps  "appended <count>", "reopened"
//     regpurge    the register's history rows purged                    "purged"
//     merge       the other register merged                             "row" after each row, "merged <count>"
//     timetable   sprcas2.db made                                       "created"
//     timeedit    a year's change to summer time edited and stored      "edited"
#include "file_call_recorder.h"
#include "power_cut_cases.h"

#include "device/time_management.h"
#include "device/time_table.h"
#include "store/data_file_append.h"
#include "store/data_file_operations.h"
#include "store/ident_register.h"
#include "store/identification_rename.h"
#include "store/index_store.h"
#include "store/register_maintenance.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

namespace {

void mark(const QString& text) { oxaFileCallMark(text.toUtf8().constData()); }

struct NoView final : RegisterMergeView {
    void showMergePage(const QString&, const QString&) override {}
    void setRegisterCount(const QString&) override {}
    void setOtherFile(const QString&) override {}
    void setOtherCount(const QString&) override {}
    void setTransferred(const QString&) override {}
    void closeMergePage() override {}
};

struct Store {
    explicit Store(const QString& folder) : data(&links), store(data, links)
    {
        store.setDataFile(folder, QStringLiteral("K.DB1"));
        opened = store.OpeningSteps();
    }
    hakuj links;
    dbfOXA data;
    IndexStore store;
    bool opened = false;
};

int run(const std::string& what, const QString& folder, const QString& input)
{
    if (what == "store") {
        Store s(folder);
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
        NoView view;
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
        quiet.answer(platform::mrYes);
    platform::ScopedDialogs scoped(quiet);
    const int rc = run(argv[1], QString::fromLocal8Bit(argv[2]), input);
    std::printf("EXIT %d\n", rc);
    return rc;
}
