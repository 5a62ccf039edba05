// A data file with its link file, as copied from another machine or left by a crash.
// Input: [mode][n low][n high][data file: n bytes, n taken modulo what follows + 1]
// [link file: the rest].
//   mode bit 0 clear: the opening steps on the two files with no index table (so they
//     rebuild); afterwards every record is in exactly one ascending, doubly linked chain
//     whose index row counts it.
//   mode bit 0 set: the data file is opened once (index and link file made), then the
//     input's link file is put in place and the data file opened again: when the counts
//     agree the damaged chains are used as they are; walking every chain both ways ends.
//   mode bit 1: one more record (the data file's first, or an empty one) is stored.
//   mode bit 2: the link-file part is instead the journal of a rename that a killed
//     program left: its whole 50-byte entries, framed as the program writes them (with
//     bit 3, the bytes as they are: mostly no whole journal). There is no link file then.
// The data file's records are never changed by opening, but for the identifications a
// rename journal names: its bytes stay the input's (with the stored record after them),
// and the journal is gone afterwards. A data file that is no whole number of records is
// taken only as a torn append (its companions say so): then its whole records stay, the
// tail's bytes are in the side file, and the rest holds as for a whole file.
#include "fuzz_store.h"
#include "fuzz_support.h"

#include "store/data_file.h"
#include "store/identification_rename.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "store/torn_tail.h"

#include <QFileInfo>
#include <set>
#include <vector>

using fuzzsupport::Check;

namespace {

const QString kDataName = QStringLiteral("F.DB1");
const QString kLinkName = QStringLiteral("F.id1");

std::uint64_t fnv1a(const QByteArray& b)
{
    std::uint64_t h = 1469598103934665603ull;
    for (char c : b) {
        h ^= std::uint8_t(c);
        h *= 1099511628211ull;
    }
    return h;
}

// A rename journal with the whole entries of body: magic, count, entries, checksum.
QByteArray framedJournal(const QByteArray& body)
{
    constexpr qsizetype entrySize = 4 + 4 + 2 * 21;
    const qsizetype count = body.size() / entrySize;
    QByteArray b("OXAREN01");
    for (int i = 0; i < 4; ++i)
        b.append(char((std::uint32_t(count) >> (8 * i)) & 0xFF));
    b.append(body.left(count * entrySize));
    const std::uint64_t sum = fnv1a(b);
    for (int i = 0; i < 8; ++i)
        b.append(char((sum >> (8 * i)) & 0xFF));
    return b;
}

// The data file as it was, but perhaps for the identification fields (the length byte and
// 20 characters at the start of each record).
bool sameButIdentifications(const QByteArray& before, const QByteArray& after)
{
    if (before.size() != after.size())
        return false;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (i % qsizetype(DataRecordSize) > 20 && before[i] != after[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::optional<fuzzsupport::TwoFiles> in = fuzzsupport::SplitTwoFiles(bytes, size);
    if (!in)
        return 0;
    const std::uint8_t mode = in->mode;
    const QByteArray dataBytes = in->first;
    const QByteArray linkBytes = in->second;
    const bool journal = mode & 4;
    const bool reuseLinks = (mode & 1) && !journal;
    const bool storeOne = mode & 2;
    const bool whole = dataBytes.size() % qsizetype(DataRecordSize) == 0;

    fuzzsupport::TempFolder folder;
    const QString dataPath = folder.file(kDataName);
    const QString linkPath = folder.file(kLinkName);
    fuzzsupport::WriteFile(dataPath, dataBytes);
    const QString journalPath = RenameJournalPath(dataPath);
    if (journal)
        fuzzsupport::WriteFile(journalPath, (mode & 8) ? linkBytes : framedJournal(linkBytes));
    else if (!reuseLinks)
        fuzzsupport::WriteFile(linkPath, linkBytes);

    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    store.ProgramFolder = folder.path();
    store.setDataFile(folder.path(), kDataName);

    const DataFileTail tail = ExamineDataFileTail(folder.path(), kDataName);
    const bool tornAppend = !whole && IsTornAppend(tail);
    // What the data file holds after an opening that takes it.
    const QByteArray kept = tornAppend ? dataBytes.left(qsizetype(tail.wholeRecords) * qsizetype(DataRecordSize)) : dataBytes;

    bool opened = store.OpeningSteps();
    Check(opened == (whole || tornAppend), "a data file of whole records or a torn append was refused, or another taken");
    if (opened && tornAppend)
        Check(fuzzsupport::ReadFile(TornTailPathOf(dataPath)) == dataBytes.mid(kept.size()),
              "the side file does not hold the torn tail's bytes");
    if (opened && reuseLinks) {
        data.Close();
        links.Close();
        store.indexTable().close();
        fuzzsupport::WriteFile(linkPath, linkBytes);
        opened = store.OpeningSteps();
        Check(opened, "a data file opened before could not be opened again");
        fuzzstore::WalkChains(store, data);
    } else if (opened) {
        fuzzstore::CheckRebuilt(store, data, links);
    }
    if (journal && opened) {
        Check(sameButIdentifications(kept, fuzzsupport::ReadFile(dataPath)),
              "finishing a rename changed more than identifications");
        Check(!QFileInfo::exists(journalPath), "the rename journal is left after the opening");
    } else {
        Check(fuzzsupport::ReadFile(dataPath) == kept, "opening changed the data file");
    }

    if (opened && storeOne) {
        DataRecord record;
        if (data.RecordCount > 0) {
            data.Read(0);
            record = data.CurrentRecord;
        }
        data.CurrentRecord = record;
        links.Entry.mark = 0;
        if (store.IndexAppendedRecord()) {
            data.Append();
            Check(data.Status == 0, "a record could not be appended");
            const QByteArray after = fuzzsupport::ReadFile(dataPath);
            const QByteArray before = after.left(kept.size());
            Check(after.size() == kept.size() + qsizetype(DataRecordSize)
                      && (journal ? sameButIdentifications(kept, before) : before == kept)
                      && after.mid(kept.size()) == QByteArray(reinterpret_cast<const char*>(record.data()),
                                                                   qsizetype(DataRecordSize)),
                  "storing a record changed more than the end of the data file");
        }
    }
    if (!opened)
        Check(!QFileInfo::exists(folder.file(QStringLiteral("F.DB"))) || whole,
              "a refused data file got an index table");
    return 0;
}
