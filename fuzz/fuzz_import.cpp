// The import of an exchange file into the open data file, reconciled with the
// identification register.
// Input: [mode][n low][n high][own data file: n bytes, n taken modulo what follows + 1,
// cut to whole records][exchange file: the rest].
//   mode bit 0: no register (every identification taken as it is); bit 1: the store's
//   batches hold one record (a flush after each).
// The old records are unchanged; only whole records are added, each one of the exchange
// file's records in its order (the identification perhaps settled by the register); the
// exchange file is never changed; the index afterwards chains every record once.
#include "fuzz_store.h"
#include "fuzz_support.h"

#include "platform/clock.h"
#include "store/data_file_operations.h"
#include "store/ident_register.h"

#include <QDateTime>

using fuzzsupport::Check;

namespace {

// The record as it was but perhaps for the identification (its length byte and 20
// characters).
bool sameButIdentification(const char* a, const char* b)
{
    return std::memcmp(a + 21, b + 21, DataRecordSize - 21) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    platform::setClock(&fuzzsupport::FixedClock());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::optional<fuzzsupport::TwoFiles> in = fuzzsupport::SplitTwoFiles(bytes, size);
    if (!in)
        return 0;
    const std::uint8_t mode = in->mode;
    const QByteArray own = fuzzstore::WholeRecords(in->first);
    const QByteArray exchange = in->second;

    fuzzsupport::TempFolder folder;
    const QString dataPath = folder.file(QStringLiteral("F.DB1"));
    const QString exchangePath = folder.file(QStringLiteral("OXA1DBE.DBE"));
    fuzzsupport::WriteFile(dataPath, own);
    fuzzsupport::WriteFile(exchangePath, exchange);

    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    fuzzstore::OpenDataFile(store, folder.path(), QStringLiteral("F.DB1"));
    IdentRegister reg(folder.path());
    Check(reg.OpenRegisterTable(), "a new register could not be made");

    DataFileOperations ops(store, data, links);
    if (!(mode & 1))
        ops.setRegister(&reg);
    if (mode & 2)
        ops.ImportBatchRecords = 1;
    ops.OperationMode = 3;
    ops.ExchangeFileName = exchangePath;
    ops.ImportRecords();

    const QByteArray after = fuzzsupport::ReadFile(dataPath);
    Check(after.startsWith(own), "the import changed the old records");
    Check(after.size() % qsizetype(DataRecordSize) == 0, "the import left a part of a record");
    Check(fuzzsupport::ReadFile(exchangePath) == exchange, "the import changed the exchange file");
    // The added records are exchange records, in their order.
    qsizetype from = 0;
    for (qsizetype at = own.size(); at < after.size(); at += qsizetype(DataRecordSize)) {
        bool found = false;
        for (; !found && from + qsizetype(DataRecordSize) <= exchange.size(); from += qsizetype(DataRecordSize))
            found = sameButIdentification(after.constData() + at, exchange.constData() + from);
        Check(found, "the import added a record the exchange file does not hold, or out of order");
    }
    Check(data.RecordCount * qsizetype(DataRecordSize) == after.size(), "the data file's count is not its size");
    fuzzstore::CheckRebuilt(store, data, links);
    return 0;
}
