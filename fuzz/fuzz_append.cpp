// The append of another data file to the open one (the append window's rules).
// Input: [mode][n low][n high][own data file: n bytes, n taken modulo what follows + 1,
// cut to whole records][other file: the rest].
//   mode bit 0: the other file is chosen through a symbolic link to the open data file;
//   bit 1: the other file's size is made a whole number of records (zeros added), so
//   that it is taken more often.
// The old records are unchanged; only whole records are added, exactly the other file's
// records in their order; a refused file changes no file; the other file is never
// changed; the opening afterwards rebuilds chains that a walk passes.
#include "fuzz_store.h"
#include "fuzz_support.h"

#include "store/data_file_append.h"

#include <QFile>

using fuzzsupport::Check;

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
    const QByteArray own = fuzzstore::WholeRecords(in->first);
    QByteArray other = in->second;
    if ((mode & 2) && other.size() % qsizetype(DataRecordSize) != 0)
        other.append(QByteArray(qsizetype(DataRecordSize) - other.size() % qsizetype(DataRecordSize), '\0'));

    fuzzsupport::TempFolder folder;
    const QString dataPath = folder.file(QStringLiteral("F.DB1"));
    const QString otherPath = folder.file(QStringLiteral("OTHER.DB1"));
    fuzzsupport::WriteFile(dataPath, own);
    fuzzsupport::WriteFile(otherPath, other);
    const QString chosen = (mode & 1) ? folder.file(QStringLiteral("LINK.DB1")) : otherPath;
    if (mode & 1)
        Check(QFile::link(dataPath, chosen), "the link could not be made");

    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    fuzzstore::OpenDataFile(store, folder.path(), QStringLiteral("F.DB1"));
    const QByteArray linksBefore = fuzzsupport::ReadFile(links.Path);

    {
        DataFileAppend append(data);
        if (append.ChooseFile(chosen)) {
            Check(!(mode & 1), "the open data file was taken to be appended to itself");
            append.AppendClick();
            const QByteArray after = fuzzsupport::ReadFile(dataPath);
            Check(after.startsWith(own), "the append changed the old records");
            Check(after.size() % qsizetype(DataRecordSize) == 0, "the append left a part of a record");
            Check(other.startsWith(after.mid(own.size())), "the append added what the other file does not hold");
            Check(append.AppendError != 0 || after.size() == own.size() + other.size(), "the append left records out");
        } else {
            Check(fuzzsupport::ReadFile(dataPath) == own, "a refused file changed the data file");
            Check(fuzzsupport::ReadFile(links.Path) == linksBefore, "a refused file changed the link file");
        }
        append.CloseChosenFile();
    }
    Check(fuzzsupport::ReadFile(otherPath) == other, "the append changed the other file");

    data.Close();
    links.Close();
    store.indexTable().close();
    Check(store.OpeningSteps(), "the data file could not be opened after the append");
    fuzzstore::CheckRebuilt(store, data, links);
    return 0;
}
