// Every state a power cut can leave during the store's operations, opened as the program
// opens its files: the operation runs in the helper, whose file calls (SQLite's too) are
// logged; power_cut_states.h builds the states from the log; each state is written into
// a folder of its own and opened through the index store's opening steps, the register
// and the time table. Nothing reported done may be lost or changed, every chain must walk
// both ways with its count, and no file may be destroyed.
#include "power_cut_cases.h"
#include "power_cut_states.h"

#include "device/time_table.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/register_files.h"

#include "platform/dialogs.h"
#include "platform/log.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace powercut;
using storetest::RegRow;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// The data folder is DATA/ in the program folder, as after an installation: the store's
// files and the tables are in two folders, each with its own fsyncs.
const QString kDataFolder = q("DATA/");
const QString kDataName = q("K.DB1");
const QString kData = kDataFolder + kDataName;
const QString kBackup = kDataFolder + q("K.BAK");
const QString kRegister = q("IDENT.DB");
const QString kRegisterBackup = q("identbak.db");
const QString kTimeTable = q("sprcas2.db");
const QByteArray kOldDataBackup = QByteArrayLiteral("the backup of an earlier deletion");

// At most this many states of one operation are opened (they are thinned out evenly).
constexpr std::size_t kMaxStates = 2000;

std::vector<std::string> describeAll(const std::vector<RegRow>& rows)
{
    std::vector<std::string> out;
    for (const RegRow& r : rows)
        out.push_back(storetest::describe(r));
    std::sort(out.begin(), out.end());
    return out;
}

// The rows of an open register or backup table as storetest::describe writes them, sorted.
std::vector<std::string> rowsOf(platform::Table& t)
{
    std::vector<std::string> out = storetest::tableRows(t);
    std::sort(out.begin(), out.end());
    return out;
}

bool hasMark(const QStringList& marks, const QString& prefix)
{
    return std::any_of(marks.begin(), marks.end(), [&](const QString& m) { return m.startsWith(prefix); });
}

int markCount(const QStringList& marks, const QString& prefix)
{
    return int(std::count_if(marks.begin(), marks.end(), [&](const QString& m) { return m.startsWith(prefix); }));
}

// What one operation must leave in every state; each check returns what is wrong ("" all
// right). records are the data file's records after the opening steps.
struct Expect {
    std::function<QString(const std::vector<QByteArray>& records, const QStringList& marks)> records;
    std::function<QString(const std::vector<std::string>& rows, const QStringList& marks)> registerRows;
    std::function<QString(const std::optional<std::vector<std::string>>& rows, const QStringList& marks)> registerBackup;
    std::function<QString(const std::optional<QByteArray>& backup, const std::vector<QByteArray>& records)> dataBackup;
    bool timeTableMayBeMissing = false; // until the mark "created"
    // The edited year's day of the change to summer time.
    std::function<QString(int summerDay, const QStringList& marks)> editedYear;
    // Whatever else the operation must leave (f the state's folder, ending with '/').
    std::function<QString(const QString& f, const PowerCutState& s, const platform::ScriptedDialogs& quiet)> more;
};

QByteArray recordBytes(const DataRecord& r) { return QByteArray(reinterpret_cast<const char*>(r.data()), DataRecordSize); }

std::vector<QByteArray> recordsOf(const std::vector<DataRecord>& recs)
{
    std::vector<QByteArray> out;
    for (const DataRecord& r : recs)
        out.push_back(recordBytes(r));
    return out;
}

// The initial records, then records of added in their order: the first reported of them
// exactly, each later one as written or all zeros (a write lost while a later one of the
// same unsynced stretch reached the disk leaves a hole; nothing had reported it stored).
QString initialThenAddedOf(const std::vector<QByteArray>& got, const std::vector<DataRecord>& added, std::size_t reported,
                           const std::vector<QByteArray>& initial = recordsOf(initialRecords()))
{
    const std::vector<QByteArray> more = recordsOf(added);
    const QByteArray hole(DataRecordSize, '\0');
    if (got.size() < initial.size())
        return QStringLiteral("%1 records, fewer than the %2 before the operation").arg(got.size()).arg(initial.size());
    if (got.size() > initial.size() + more.size())
        return QStringLiteral("%1 records, more than the operation wrote").arg(got.size());
    if (got.size() < initial.size() + reported)
        return QStringLiteral("%1 records reported stored, but only %2 records are there").arg(reported).arg(got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const QByteArray& want = i < initial.size() ? initial[i] : more[i - initial.size()];
        const bool mayBeHole = i >= initial.size() + reported;
        if (got[i] != want && !(mayBeHole && got[i] == hole))
            return QStringLiteral("record %1 changed").arg(i);
    }
    return {};
}

QString sameRows(const std::vector<std::string>& got, const std::vector<std::string>& want, const char* what)
{
    if (got == want)
        return {};
    return QStringLiteral("%1 holds %2 rows, not the %3 expected").arg(q(what)).arg(got.size()).arg(want.size());
}

Expect unchangedElsewhere()
{
    Expect e;
    e.registerRows = [](const std::vector<std::string>& rows, const QStringList&) {
        return sameRows(rows, describeAll(registerRows()), "the register");
    };
    e.registerBackup = [](const std::optional<std::vector<std::string>>& rows, const QStringList&) {
        if (!rows)
            return q("identbak.db missing or not opened");
        return sameRows(*rows, describeAll(oldBackupRows()), "identbak.db");
    };
    e.dataBackup = [](const std::optional<QByteArray>& backup, const std::vector<QByteArray>&) {
        return backup == kOldDataBackup ? QString() : q("K.BAK changed or missing");
    };
    e.records = [](const std::vector<QByteArray>& got, const QStringList&) {
        return got == recordsOf(initialRecords()) ? QString() : q("the records changed");
    };
    e.editedYear = [](int summerDay, const QStringList&) {
        return summerDay == DefaultChangeDays(kEditedYear).summerDay
                   ? QString()
                   : QStringLiteral("the time table's row of %1 changed").arg(kEditedYear);
    };
    return e;
}

// Data records that grow by added; a mark "<markPrefix> <n>" reports stored record n
// (markIsRecordNumber) or n records more.
Expect growingBy(std::vector<DataRecord> added, QString markPrefix, bool markIsRecordNumber)
{
    Expect e = unchangedElsewhere();
    e.records = [added, markPrefix, markIsRecordNumber](const std::vector<QByteArray>& got, const QStringList& marks) {
        std::size_t reported = 0;
        for (const QString& m : marks) {
            if (!m.startsWith(markPrefix + QLatin1Char(' ')))
                continue;
            const int n = m.mid(markPrefix.size() + 1).toInt();
            const std::size_t more = markIsRecordNumber ? std::size_t(n + 1) - initialRecords().size() : std::size_t(n);
            reported = std::max(reported, more);
        }
        return initialThenAddedOf(got, added, reported);
    };
    return e;
}

// Faults of the program that some power-cut states still show. Each row names the
// operations whose states show it and how its findings read (patterns of the state's
// description and of what is wrong with it); the test asserts that the fault still shows,
// so that a mended fault turns the test red until its row goes, and that nothing else is
// wrong.
struct KnownFault {
    const char* operations; // separated by blanks
    const char* cut;
    const char* finding;
    const char* reason;
};
// Faults the program is known to have, each with the states that show it; none now.
const std::vector<KnownFault> kKnownFaults;

bool listsOperation(const KnownFault& f, const char* operation)
{
    return QString::fromLatin1(f.operations).split(QLatin1Char(' ')).contains(QString::fromLatin1(operation));
}

// One state found wrong.
struct Problem {
    QString how;
    QStringList marks;
    QString wrong;
    QString text() const
    {
        return how + QStringLiteral(" [reported: ") + marks.join(QStringLiteral(", ")) + QStringLiteral("]: ") + wrong;
    }
};

// The states are written and opened in a memory file system where there is one: the
// openings' fsyncs would otherwise wait for a shared disk some thousand times.
class WorkFolder {
public:
    WorkFolder() : dir_(base() + QStringLiteral("/powercut-XXXXXX")) {}
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

private:
    static QString base()
    {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    }
    QTemporaryDir dir_;
};

// A purge of the register's history rows: all rows until "purged", then the valid ones;
// identbak.db the old backup until then, then the whole register.
Expect registerPurgeExpect()
{
    const std::vector<std::string> all = describeAll(registerRows());
    std::vector<RegRow> valid;
    for (const RegRow& r : registerRows())
        if (r.discarded == q("NE"))
            valid.push_back(r);
    const std::vector<std::string> kept = describeAll(valid);
    Expect e = unchangedElsewhere();
    e.registerRows = [=](const std::vector<std::string>& rows, const QStringList& marks) {
        if (rows == kept)
            return QString();
        if (rows == all)
            return hasMark(marks, q("purged")) ? q("the purge was reported, the history rows are there") : QString();
        return QStringLiteral("the register holds %1 rows, neither before nor after the purge").arg(rows.size());
    };
    e.registerBackup = [=](const std::optional<std::vector<std::string>>& rows, const QStringList& marks) {
        if (!rows)
            return q("identbak.db missing or not opened");
        if (*rows == all)
            return QString();
        if (*rows == describeAll(oldBackupRows()))
            return hasMark(marks, q("purged")) ? q("the purge was reported, identbak.db is the old one") : QString();
        return q("identbak.db is neither the old backup nor the whole register");
    };
    return e;
}

// The purge of the discarded records: the old file or the purged one, never anything else;
// the old file as K.BAK once the purged one is there.
Expect purgeExpect()
{
    std::vector<DataRecord> kept;
    for (const DataRecord& r : initialRecords())
        if (!r.isDiscarded())
            kept.push_back(r);
    const std::vector<QByteArray> old = recordsOf(initialRecords()), purged = recordsOf(kept);
    Expect e = unchangedElsewhere();
    e.records = [=](const std::vector<QByteArray>& got, const QStringList& marks) {
        if (got == purged)
            return QString();
        if (got == old)
            return hasMark(marks, q("purged")) ? q("the purge was reported, the old records are there") : QString();
        return QStringLiteral("%1 records, neither the old file nor the purged one").arg(got.size());
    };
    e.dataBackup = [=](const std::optional<QByteArray>& backup, const std::vector<QByteArray>& got) {
        if (!backup)
            return q("K.BAK missing");
        if (*backup == bytesOf(initialRecords()))
            return QString();
        if (*backup == kOldDataBackup)
            return got == purged ? q("the purged file without the old one as K.BAK") : QString();
        return q("K.BAK is neither the earlier backup nor the old data file");
    };
    return e;
}

class PowerCut : public ::testing::Test {
protected:
    // The folder every operation starts from: K.DB1 indexed, K.BAK, IDENT.DB, identbak.db
    // and sprcas2.db.
    static void SetUpTestSuite()
    {
        platform::ScriptedDialogs quiet;
        quiet.setAutoOk(true);
        platform::ScopedDialogs scoped(quiet);
        testsupport::TempFolder t;
        ASSERT_TRUE(QDir().mkpath(t.file(kDataFolder)));
        testsupport::writeFile(t.file(kData), bytesOf(initialRecords()));
        testsupport::writeFile(t.file(kBackup), kOldDataBackup);
        {
            hakuj links;
            dbfOXA data(&links);
            IndexStore store(data, links);
            store.setDataFile(t.file(kDataFolder), kDataName);
            ASSERT_TRUE(store.OpeningSteps());
        }
        storetest::writeRegisterFile(t.file(kRegister), registerRows());
        storetest::writeRegisterFile(t.file(kRegisterBackup), oldBackupRows(), true);
        {
            // The device read's year has its daily-diagram date and the PC time (text 799
            // of the numbered texts the helper loads).
            TimeTable tt(t.folder());
            tt.OpenDstTable();
            ASSERT_TRUE(tt.isOpen());
            platform::Table& table = tt.table();
            ASSERT_TRUE(table.findKey({kReadDay.year()}));
            ASSERT_TRUE(table.edit());
            table.setValue(dstfield::DiagramDate, QDate(kReadDay.year(), 12, 1));
            table.setValue(dstfield::PcTime, q("T799"));
            ASSERT_TRUE(table.post()) << table.errorText().toStdString();
        }
        base_ = new Files(readFolder(t.path()));
        ASSERT_TRUE(base_->count(kDataFolder + q("K.id1")) && base_->count(kDataFolder + q("K.DB")));
    }
    static void TearDownTestSuite()
    {
        delete base_;
        base_ = nullptr;
    }

    void SetUp() override
    {
        // The openings log what they repair; the states' messages say enough.
        oldSink_ = platform::setLogSink([](const QString&) {});
    }
    void TearDown() override { platform::setLogSink(oldSink_); }

    // Runs the operation in the helper on a copy of start and builds its states.
    StateSet record(const char* operation, const Files& start, const QString& input = {}, StateOptions options = {})
    {
        const QString folder = work_.path() + QStringLiteral("/run");
        QDir(folder).removeRecursively();
        EXPECT_TRUE(writeFolder(folder, start));
        const QString log = work_.path() + QStringLiteral("/calls.log");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(q("OXA_FILE_CALL_LOG"), log);
        env.insert(q("OXA_FILE_CALL_FOLDER"), folder);
        p.setProcessEnvironment(env);
        p.start(q(POWERCUT_HELPER), {q(operation), folder + QLatin1Char('/'), input});
        EXPECT_TRUE(p.waitForStarted(10000));
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
        std::vector<FileCall> calls;
        QString error;
        EXPECT_TRUE(readFileCalls(log, calls, error)) << error.toStdString();
        calls_ = calls;
        folder_ = folder;
        options.maxStates = options.maxStates ? options.maxStates : kMaxStates;
        StateSet set = powerCutStates(folder, start, calls, options);
        EXPECT_TRUE(set.errors.isEmpty()) << set.errors.join(q("\n")).toStdString();
        // The model followed every call: with all of them kept it holds what the folder holds.
        const Files after = readFolder(folder);
        EXPECT_EQ(set.complete, after) << "the log does not account for the folder the helper left";
        return set;
    }

    // What is wrong with one state opened as the program opens its files ("" nothing).
    QString check(const PowerCutState& s, const Expect& e, int number)
    {
        const QString folder = work_.path() + QStringLiteral("/state%1").arg(number);
        if (!writeFolder(folder, s.files))
            return q("the state cannot be written");
        const QString f = folder + QLatin1Char('/');
        QString wrong = openAndCheck(f, s, e);
        QDir(folder).removeRecursively();
        return wrong;
    }

    QString openAndCheck(const QString& f, const PowerCutState& s, const Expect& e)
    {
        platform::ScriptedDialogs quiet;
        quiet.setAutoOk(true);
        platform::ScopedDialogs scoped(quiet);
        // Whatever the openings repair, no file may be destroyed: K.BAK is checked as found.
        std::optional<QByteArray> dataBackup;
        if (s.files.count(kBackup))
            dataBackup = s.files.at(kBackup);

        std::vector<QByteArray> records;
        if (QString w = openDataFile(f, kDataName, records, quiet); !w.isEmpty())
            return w;
        if (QString w = keptByTheOpening(f, s.files); !w.isEmpty())
            return w;
        if (QString w = e.records(records, s.marks); !w.isEmpty())
            return w;
        if (QString w = e.dataBackup(dataBackup, records); !w.isEmpty())
            return w;

        {
            IdentRegister reg(f);
            if (!reg.OpenRegisterTable())
                return q("the register does not open: ") + reg.table().errorText();
            if (QString w = e.registerRows(rowsOf(reg.table()), s.marks); !w.isEmpty())
                return w;
        }
        {
            std::optional<std::vector<std::string>> backupRows;
            platform::Table t(RegisterBackupTableSchema());
            t.setPath(f + kRegisterBackup);
            if (t.fileExists() && t.open())
                backupRows = rowsOf(t);
            if (QString w = e.registerBackup(backupRows, s.marks); !w.isEmpty())
                return w;
        }
        if (e.more)
            if (QString w = e.more(f, s, quiet); !w.isEmpty())
                return w;
        if (!QFileInfo::exists(f + kTimeTable)) {
            if (!e.timeTableMayBeMissing || hasMark(s.marks, q("created")))
                return q("sprcas2.db missing");
        } else {
            TimeTable tt(f);
            tt.OpenDstTable();
            if (!tt.isOpen())
                return q("sprcas2.db does not open");
            const std::int64_t rows = tt.table().rowCount();
            if (rows != kTimeTableLastYear - kTimeTableFirstYear + 1)
                return QStringLiteral("sprcas2.db holds %1 years").arg(rows);
            tt.CheckTimeTableYear(std::uint16_t(kEditedYear), false);
            const std::optional<TimeTableRow> row = tt.LookedUpRow();
            if (!row)
                return QStringLiteral("sprcas2.db holds no row of %1").arg(kEditedYear);
            if (QString w = e.editedYear(row->summerDay, s.marks); !w.isEmpty())
                return w;
        }
        return {};
    }

public:
    // Opens DATA/<name> as the program does and reads its records; its chains must hold.
    static QString openDataFile(const QString& f, const QString& name, std::vector<QByteArray>& records,
                                const platform::ScriptedDialogs& quiet)
    {
        hakuj links;
        dbfOXA data(&links);
        IndexStore store(data, links);
        store.setDataFile(f + kDataFolder, name);
        if (!store.OpeningSteps())
            return QStringLiteral("%1 is refused at the opening: ").arg(name) + quiet.messages().join(q(" | "));
        for (std::int32_t n = 0; n < data.RecordCount; ++n) {
            data.Read(n);
            if (data.Status != 0)
                return QStringLiteral("record %1 of %2 cannot be read").arg(n).arg(name);
            records.push_back(recordBytes(data.CurrentRecord));
        }
        return checkChains(store, data, links);
    }

protected:
    // The data file's opening changes only the store's own files; bytes it cuts off the end
    // of the data file are kept whole in a new file beside it.
    static QString keptByTheOpening(const QString& f, const Files& before)
    {
        const QString folder = f.chopped(1);
        const Files after = readFolder(folder);
        QStringList own = {kData};
        for (const char* n : {"K.id1", "K.DB", "K.DB-journal", "K.DB1.ren", "K.DB1.ren.~new"})
            own << kDataFolder + q(n);
        for (const auto& [name, bytes] : before) {
            if (own.contains(name))
                continue;
            const auto it = after.find(name);
            if (it == after.end())
                return QStringLiteral("the opening removed %1").arg(name);
            if (it->second != bytes)
                return QStringLiteral("the opening changed %1").arg(name);
        }
        const auto was = before.find(kData), is = after.find(kData);
        if (was == before.end() || is == after.end() || is->second.size() >= was->second.size())
            return {};
        if (!was->second.startsWith(is->second))
            return {}; // not a cut (a rename journal finished, say): the records check says whether it is right
        const QByteArray tail = was->second.mid(is->second.size());
        for (const auto& [name, bytes] : after)
            if (!before.count(name) && bytes == tail)
                return {};
        return QStringLiteral("the opening cut %1 bytes off the data file and kept them in no new file").arg(tail.size());
    }

    // Every index row's chain walks from its first record to its last by next and back by
    // previous, through records of its identification only, in its count of steps; the
    // counts add up to the records, and the link file has an entry for each.
    static QString checkChains(IndexStore& store, dbfOXA& data, hakuj& links)
    {
        std::vector<QVariantList> rows;
        if (!store.indexTable().readAllRows({q("Identifikace"), q("Prvni"), q("Posledni"), q("Celkem")}, rows))
            return q("the index table cannot be read");
        if (links.EntryCount != data.RecordCount)
            return QStringLiteral("%1 link entries for %2 records").arg(links.EntryCount).arg(data.RecordCount);
        std::int64_t total = 0;
        std::set<std::int32_t> visited;
        for (const QVariantList& row : rows) {
            const QString key = row[0].toString();
            const std::int32_t first = row[1].toInt(), last = row[2].toInt(), count = row[3].toInt();
            total += count;
            for (int direction : {1, -1}) {
                std::int32_t at = direction > 0 ? first : last;
                std::int32_t before = -1;
                for (std::int32_t step = 0; step < count; ++step) {
                    if (at < 0 || at >= data.RecordCount)
                        return QStringLiteral("the chain %1 leads to record %2 of %3").arg(key).arg(at).arg(data.RecordCount);
                    data.Read(at);
                    if (IndexStore::IndexKeyOf(data.CurrentRecord) != key)
                        return QStringLiteral("the chain %1 leads into record %2 of %3").arg(key).arg(at).arg(
                            IndexStore::IndexKeyOf(data.CurrentRecord));
                    links.Read(at);
                    if (links.Status != 0)
                        return QStringLiteral("link entry %1 cannot be read").arg(at);
                    const LinkEntry entry = links.Entry;
                    if ((direction > 0 ? entry.previous : entry.next) != before)
                        return QStringLiteral("the chain %1 does not link back at record %2").arg(key).arg(at);
                    if (direction > 0)
                        visited.insert(at);
                    before = at;
                    at = direction > 0 ? entry.next : entry.previous;
                }
                if (before != (direction > 0 ? last : first) || at != -1)
                    return QStringLiteral("the chain %1 does not end after its %2 records").arg(key).arg(count);
            }
        }
        if (total != data.RecordCount || std::int64_t(visited.size()) != total)
            return QStringLiteral("the chains hold %1 records, the data file %2").arg(total).arg(data.RecordCount);
        return {};
    }

    // Checks every state: the wrong ones.
    std::vector<Problem> checkAll(const StateSet& set, const Expect& e)
    {
        std::vector<Problem> problems;
        for (std::size_t i = 0; i < set.states.size(); ++i) {
            const QString w = check(set.states[i], e, int(i));
            if (!w.isEmpty())
                problems.push_back({set.states[i].how, set.states[i].marks, w});
        }
        return problems;
    }

    // Every state holds, but for the known faults of the operation, each of which must
    // still show.
    void expectEveryStateHolds(const char* operation, const StateSet& set, const Expect& e)
    {
        ASSERT_FALSE(set.states.empty());
        const std::vector<Problem> problems = checkAll(set, e);
        std::map<const KnownFault*, int> shown;
        QStringList unexplained;
        for (const Problem& p : problems) {
            const KnownFault* known = nullptr;
            for (const KnownFault& f : kKnownFaults)
                if (listsOperation(f, operation) && p.how.contains(QRegularExpression(q(f.cut)))
                    && p.wrong.contains(QRegularExpression(q(f.finding)))) {
                    known = &f;
                    break;
                }
            if (known)
                ++shown[known];
            else
                unexplained << p.text();
        }
        EXPECT_TRUE(unexplained.isEmpty()) << operation << ": " << unexplained.size() << " of " << set.states.size()
                                           << " states wrong, among them:\n"
                                           << unexplained.mid(0, 6).join(q("\n")).toStdString();
        for (const KnownFault& f : kKnownFaults) {
            if (!listsOperation(f, operation))
                continue;
            EXPECT_GT(shown[&f], 0) << operation << ": no state shows the known fault any more (mended? then remove "
                                    << "its row from kKnownFaults): " << f.reason;
            std::printf("%s: KNOWN FAULT, shown by %d states: %s\n", operation, shown[&f], f.reason);
        }
        std::printf("%s: %zu calls, %zu distinct states, %zu opened\n", operation, calls_.size(), set.distinct,
                    set.states.size());
    }

    static Files* base_;
    WorkFolder work_;
    WorkFolder inputs_;
    std::vector<FileCall> calls_;
    QString folder_;
    platform::LogSink oldSink_;
};

Files* PowerCut::base_ = nullptr;

// Records stored into the new data file: those reported there, whole and chained.
Expect newFileExpect()
{
    Expect e = unchangedElsewhere();
    e.more = [](const QString& f, const PowerCutState& s, const platform::ScriptedDialogs& quiet) {
        std::size_t reported = 0;
        for (const QString& m : s.marks)
            if (m.startsWith(q("stored ")))
                reported = std::size_t(m.mid(7).toInt() + 1);
        if (!s.files.count(kDataFolder + kNewDataFile))
            return reported ? QStringLiteral("%1 records reported stored in %2, which is gone").arg(reported).arg(kNewDataFile)
                            : QString();
        std::vector<QByteArray> records;
        if (QString w = PowerCut::openDataFile(f, kNewDataFile, records, quiet); !w.isEmpty())
            return w;
        return initialThenAddedOf(records, readRecords(), reported, {});
    };
    return e;
}

TEST_F(PowerCut, StoringReadRecords)
{
    const StateSet set = record("store", *base_);
    expectEveryStateHolds("store", set, growingBy(readRecords(), q("stored"), true));
}

// A new data file made by its opening keeps its name and every record reported stored in it.
TEST_F(PowerCut, StoringIntoANewDataFile)
{
    const StateSet set = record("newfile", *base_);
    expectEveryStateHolds("newfile", set, newFileExpect());
}

TEST_F(PowerCut, UnattendedDeviceRead)
{
    const QString stored = inputs_.file(q("stored record"));
    const StateSet set = record("read", *base_, stored);
    DataRecord read;
    const QByteArray bytes = testsupport::readFile(stored);
    ASSERT_EQ(bytes.size(), DataRecordSize);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(read.data()));
    ASSERT_EQ(read.Identification(), kReadIdentification);
    Expect e = unchangedElsewhere();
    e.records = [=](const std::vector<QByteArray>& got, const QStringList& marks) {
        return initialThenAddedOf(got, {read}, hasMark(marks, q("read")) ? 1 : 0);
    };
    const std::vector<std::string> mine = describeAll(registerRows());
    const std::string added = QStringLiteral("%1|%2|").arg(kReadSerial).arg(kReadIdentification).toStdString();
    e.registerRows = [=](const std::vector<std::string>& rows, const QStringList& marks) {
        std::vector<std::string> rest;
        for (const std::string& r : rows)
            if (r.rfind(added, 0) != 0)
                rest.push_back(r);
        if (rest != mine)
            return QStringLiteral("the register's own rows changed (%1 rows)").arg(rows.size());
        if (rows.size() > rest.size() + 1)
            return q("the read's register row is there twice");
        if (rows.size() == rest.size() && hasMark(marks, q("read")))
            return q("the read was stored, its register row is missing");
        return QString();
    };
    expectEveryStateHolds("read", set, e);
}

TEST_F(PowerCut, Import)
{
    const QString in = inputs_.file(q("IN.DBE"));
    testsupport::writeFile(in, bytesOf(importedRecords()));
    const StateSet set = record("import", *base_, in);
    expectEveryStateHolds("import", set, growingBy(importedRecords(), q("imported"), false));
}

TEST_F(PowerCut, AppendOfAnotherDataFile)
{
    const QString other = inputs_.file(q("OTHER.DB1"));
    testsupport::writeFile(other, bytesOf(appendedRecords()));
    const StateSet set = record("append", *base_, other);
    expectEveryStateHolds("append", set, growingBy(appendedRecords(), q("appended"), false));
}

TEST_F(PowerCut, PurgeOfTheDiscardedRecords)
{
    const StateSet set = record("purge", *base_);
    expectEveryStateHolds("purge", set, purgeExpect());
}

TEST_F(PowerCut, RenameOfAnIdentification)
{
    std::vector<QByteArray> renamed = recordsOf(initialRecords());
    const QByteArray newId = kRenamedId.toLatin1();
    for (int n : {0, 2, 5}) {
        renamed[std::size_t(n)][0] = char(newId.size());
        renamed[std::size_t(n)].replace(1, newId.size(), newId);
    }
    const std::vector<QByteArray> old = recordsOf(initialRecords());
    Expect e = unchangedElsewhere();
    e.records = [=](const std::vector<QByteArray>& got, const QStringList& marks) {
        if (got == renamed)
            return QString();
        if (got == old)
            return hasMark(marks, q("renamed")) ? q("the rename was reported, the old names are there") : QString();
        return q("the records are neither all renamed nor all as they were");
    };
    const StateSet set = record("rename", *base_);
    expectEveryStateHolds("rename", set, e);
}

TEST_F(PowerCut, CorrectionWriteBack)
{
    std::vector<QByteArray> corrected = recordsOf(initialRecords());
    corrected[std::size_t(kCorrectedRecord)] = recordBytes(correctedRecord());
    const std::vector<QByteArray> old = recordsOf(initialRecords());
    Expect e = unchangedElsewhere();
    e.records = [=](const std::vector<QByteArray>& got, const QStringList& marks) {
        if (got == corrected)
            return QString();
        if (got == old)
            return hasMark(marks, q("written")) ? q("the correction was reported, the old record is there") : QString();
        return q("the records are neither the old nor the corrected ones");
    };
    const StateSet set = record("correction", *base_);
    expectEveryStateHolds("correction", set, e);
}

TEST_F(PowerCut, RegisterPurge)
{
    const Expect e = registerPurgeExpect();
    const StateSet set = record("regpurge", *base_);
    expectEveryStateHolds("regpurge", set, e);
}

TEST_F(PowerCut, RegisterMerge)
{
    const QString other = inputs_.file(q("IDENT.DB"));
    storetest::writeRegisterFile(other, otherRegisterRows());
    const std::vector<std::string> mine = describeAll(registerRows());
    const std::vector<std::string> theirs = describeAll(otherRegisterRows());
    Expect e = unchangedElsewhere();
    e.registerRows = [=](const std::vector<std::string>& rows, const QStringList& marks) {
        int brought = 0;
        for (const std::string& m : mine)
            if (!std::binary_search(rows.begin(), rows.end(), m))
                return QStringLiteral("a row of the register is gone: %1").arg(QString::fromStdString(m));
        for (const std::string& t : theirs)
            brought += std::binary_search(rows.begin(), rows.end(), t) ? 1 : 0;
        if (rows.size() != mine.size() + std::size_t(brought))
            return QStringLiteral("the register holds %1 rows that are neither its own nor merged").arg(rows.size());
        const int reported = markCount(marks, q("row"));
        if (brought < reported)
            return QStringLiteral("%1 rows reported merged, %2 there").arg(reported).arg(brought);
        return QString();
    };
    const StateSet set = record("merge", *base_, other);
    expectEveryStateHolds("merge", set, e);
}

TEST_F(PowerCut, TimeTableCreation)
{
    Files start = *base_;
    start.erase(kTimeTable);
    Expect e = unchangedElsewhere();
    e.timeTableMayBeMissing = true;
    const StateSet set = record("timetable", start);
    expectEveryStateHolds("timetable", set, e);
}

TEST_F(PowerCut, TimeTableEdit)
{
    const int before = DefaultChangeDays(kEditedYear).summerDay;
    Expect e = unchangedElsewhere();
    e.editedYear = [=](int summerDay, const QStringList& marks) {
        if (summerDay == kEditedSummerDay)
            return QString();
        if (summerDay == before)
            return hasMark(marks, q("edited")) ? q("the edit was stored, the old change day is there") : QString();
        return QStringLiteral("the change day of %1 is %2, neither the old nor the edited one").arg(kEditedYear).arg(summerDay);
    };
    const StateSet set = record("timeedit", *base_);
    expectEveryStateHolds("timeedit", set, e);
}

// The test of the test: with one fsync taken as not made (the last one of a file before
// the operation reported what it did; or every one of them), some state loses what was
// reported.
struct DroppedSync {
    const char* name;
    const char* operation;
    const char* file;       // whose fsync is dropped (a folder's too; "" the program folder's)
    const char* markPrefix; // the report it comes before
    bool every;             // every fsync of file before the report, not only the last
    const char* loss;       // what the checker then finds
};

void PrintTo(const DroppedSync& d, std::ostream* os)
{
    *os << d.operation << " without " << (d.every ? "any" : "the last") << " fsync of " << d.file;
}

class PowerCutWithoutAnFsync : public PowerCut, public ::testing::WithParamInterface<DroppedSync> {};

TEST_P(PowerCutWithoutAnFsync, LosesWhatWasReported)
{
    const DroppedSync& d = GetParam();
    const std::string op = d.operation;
    const Expect e = op == "store"     ? growingBy(readRecords(), q("stored"), true)
                     : op == "newfile" ? newFileExpect()
                     : op == "purge"   ? purgeExpect()
                                       : registerPurgeExpect();
    record(d.operation, *base_);
    const std::vector<int> syncs = syncsOfFileBefore(folder_, calls_, q(d.file), q(d.markPrefix));
    ASSERT_FALSE(syncs.empty()) << "no fsync of " << d.file << " before the report " << d.markPrefix;
    StateOptions options;
    if (d.every)
        options.droppedSyncs.insert(syncs.begin(), syncs.end());
    else
        options.droppedSyncs.insert(syncs.back());
    const StateSet set = powerCutStates(folder_, *base_, calls_, options);
    const std::vector<Problem> problems = checkAll(set, e);
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const Problem& p) { return p.wrong.contains(q(d.loss)); }))
        << "without the fsync no state loses what was reported; the states found wrong:\n"
        << [&] {
               QStringList all;
               for (const Problem& p : problems)
                   all << p.text();
               return all.join(q("\n")).toStdString();
           }();
}

// A new data file's name is made durable by any fsync of its folder after its creation
// (the index table's journal brings several), so only without all of them is it lost.
INSTANTIATE_TEST_SUITE_P(
    , PowerCutWithoutAnFsync,
    ::testing::Values(DroppedSync{"DataFile", "store", "DATA/K.DB1", "stored", false, "reported stored, but only"},
                      DroppedSync{"DataFolder", "newfile", "DATA", "stored", true, "which is gone"},
                      DroppedSync{"PurgedFile", "purge", "DATA/K.~purge", "purged", false,
                                  "neither the old file nor the purged one"},
                      DroppedSync{"Register", "regpurge", "IDENT.DB", "purged", false, "the purge was reported"},
                      DroppedSync{"ProgramFolder", "regpurge", "", "purged", false, "the purge was reported"}),
    [](const ::testing::TestParamInfo<DroppedSync>& info) { return std::string(info.param.name); });

} // namespace
