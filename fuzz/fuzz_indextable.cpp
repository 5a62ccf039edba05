// The index table beside a data file as a hostile file: copied from elsewhere, damaged,
// or made by another program (triggers, views, keys that are not UTF-8, other fields).
// Input: [mode][records][index table file]. records: the data file's record count (0..15),
// built from a few identifications; its link file is the one a rebuild makes, so that
// the counts may agree and the table's own rows be used.
//   mode bit 0: one more record is stored afterwards; bits 1..3, 1: the index table is a
//   symbolic link to a file elsewhere holding the input's table, 2: the link file is one
//   to a file elsewhere holding its bytes, 3: the data file is one to a file that is not
//   there.
// The opening ends with a table that a walk passes both ways, every key finding its row;
// the data file and the link file are the rebuild's or as they were; storing adds the
// record at the end and nothing else. A planted link is refused: its target and the data
// file are unchanged, and nothing is made elsewhere.
#include "fuzz_store.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using fuzzsupport::Check;

namespace {

const QString kDataName = QStringLiteral("F.DB1");

QByteArray records(int n)
{
    const char* names[] = {"TR Horni 1", "TR Dolni 2", "", "Žďár 12"};
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        DataRecord r;
        r.setIdentification(QString::fromUtf8(names[(i * 7 + i / 3) % 4]));
        r.setSerialNumber(1000 + i % 3);
        out.append(reinterpret_cast<const char*>(r.data()), qsizetype(DataRecordSize));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    const std::uint8_t mode = bytes[0];
    const QByteArray dataBytes = records(bytes[1] % 16);
    const QByteArray table(reinterpret_cast<const char*>(bytes + 2), qsizetype(size - 2));

    fuzzsupport::TempFolder folder;
    const QString dataPath = folder.file(kDataName);
    const QString indexPath = folder.file(QStringLiteral("F.DB"));
    fuzzsupport::WriteFile(dataPath, dataBytes);

    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    fuzzstore::OpenDataFile(store, folder.path(), kDataName);
    data.Close();
    links.Close();
    store.indexTable().close();
    const QByteArray linkBytes = fuzzsupport::ReadFile(links.Path);

    const int planted = (mode >> 1) & 7;
    if (planted >= 1 && planted <= 3) {
        fuzzsupport::TempFolder elsewhere;
        const QString victim = elsewhere.file(QStringLiteral("keep"));
        QString linked;
        QByteArray kept;
        if (planted == 1) {
            linked = indexPath;
            kept = table;
            Check(QFile::remove(linked), "the index table could not be removed");
        } else if (planted == 2) {
            linked = links.Path;
            kept = linkBytes;
            Check(QFile::remove(linked), "the link file could not be removed");
        } else {
            linked = folder.file(QStringLiteral("G.DB1"));
        }
        if (planted != 3)
            fuzzsupport::WriteFile(victim, kept);
        Check(QFile::link(victim, linked), "the link could not be planted");
        if (planted == 3)
            store.setDataFile(folder.path(), QStringLiteral("G.DB1"));
        Check(!store.OpeningSteps(), "a data file with a planted link was opened");
        Check(QFileInfo(linked).isSymLink(), "the planted link was replaced");
        Check(fuzzsupport::ReadFile(dataPath) == dataBytes, "opening changed the data file");
        const QStringList there = QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (planted == 3) {
            Check(there.isEmpty(), "a data file linked to nothing made its target");
        } else {
            Check(there == QStringList{QStringLiteral("keep")}, "something was made beside a link's target");
            Check(fuzzsupport::ReadFile(victim) == kept, "a planted link's target was written");
        }
        return 0;
    }
    fuzzsupport::WriteFile(indexPath, table);

    Check(store.OpeningSteps(), "the data file was refused for its index table");
    Check(fuzzsupport::ReadFile(dataPath) == dataBytes, "opening changed the data file");
    Check(fuzzsupport::ReadFile(links.Path) == linkBytes, "the link file is not the rebuild's");
    platform::Table& t = store.indexTable();
    Check(t.isOpen(), "no index table after the opening");
    fuzzstore::WalkIndex(t);
    fuzzstore::WalkChains(store, data);

    if (mode & 1) {
        DataRecord record;
        record.setIdentification(QStringLiteral("TR Nova"));
        record.setSerialNumber(4242);
        data.CurrentRecord = record;
        links.Entry.mark = 0;
        if (store.IndexAppendedRecord()) {
            data.Append();
            Check(data.Status == 0, "a record could not be appended");
            const QByteArray after = fuzzsupport::ReadFile(dataPath);
            Check(after.size() == dataBytes.size() + qsizetype(DataRecordSize) && after.startsWith(dataBytes),
                  "storing a record changed more than the end of the data file");
            fuzzstore::WalkIndex(t);
        }
    }
    return 0;
}
