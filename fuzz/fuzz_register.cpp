// The identification register as a hostile SQLite file: the program's own IDENT.DB
// copied from elsewhere or damaged, and the other installation's file that the merge
// brings in.
// Input: [mode][n low][n high][own file: n bytes, n taken modulo what follows + 1][other
// file: the rest]. mode bit 0: the own file is the input's (otherwise a register the
// program made, with a few rows); bit 1: the other file is merged in.
// A refused file is not changed. After an insert that reports success the serial has
// exactly one valid row, the new one, and no other serial's rows changed; a merge never
// changes the other file and leaves every serial at most one valid row.
#include "fuzz_support.h"

#include "platform/clock.h"
#include "platform/table.h"
#include "store/ident_register.h"
#include "store/register_maintenance.h"
#include "support/quiet_merge_view.h"

#include <QDateTime>
#include <map>

using fuzzsupport::Check;

namespace {

constexpr std::int32_t kSerial = 4242;
const QString kIdent = QStringLiteral("TR FUZZ");

// Every row "serial|identification|date|state|station|trafo" by row id.
std::map<std::int64_t, QString> rowsOf(IdentRegister& reg)
{
    reg.BrowseFilter = {RegisterSelection::All, 0, {}};
    reg.BrowseOrder = RegisterOrder::BySerial;
    std::map<std::int64_t, QString> out;
    if (!reg.RunRegisterQuery(false))
        return out;
    for (const RegisterRow& r : reg.browseRows())
        out[r.rowId] = QStringLiteral("%1|%2|%3|%4|%5|%6")
                           .arg(r.serial)
                           .arg(r.identification, r.date.toString(Qt::ISODate), r.discarded, r.station, r.trafo);
    return out;
}

void checkOneValidRowPerSerial(IdentRegister& reg)
{
    reg.BrowseFilter = {RegisterSelection::All, 0, {}};
    reg.BrowseOrder = RegisterOrder::BySerial;
    if (!reg.RunRegisterQuery(false))
        return;
    std::map<std::int32_t, int> valid;
    for (const RegisterRow& r : reg.browseRows())
        if (r.isValid())
            Check(++valid[r.serial] == 1, "a serial has two valid rows");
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
    const QByteArray own = in->first;
    const QByteArray other = in->second;

    fuzzsupport::TempFolder program;
    fuzzsupport::TempFolder elsewhere;
    const QString ownPath = program.file(QString::fromLatin1(kRegisterFileName));
    const QString otherPath = elsewhere.file(QString::fromLatin1(kRegisterFileName));
    if (mode & 1) {
        fuzzsupport::WriteFile(ownPath, own);
    } else {
        IdentRegister made(program.path());
        Check(made.OpenRegisterTable(), "a new register could not be made");
        made.RegisterInsertIdentification(QStringLiteral("TR A"), 1);
        made.RegisterInsertIdentification(QStringLiteral("TR B"), 2);
        made.RegisterInsertIdentification(QStringLiteral("TR C"), 2);
    }
    fuzzsupport::WriteFile(otherPath, other);
    const QByteArray ownBefore = fuzzsupport::ReadFile(ownPath);

    IdentRegister reg(program.path());
    if (!reg.OpenRegisterTable()) {
        Check(fuzzsupport::ReadFile(ownPath) == ownBefore, "a refused register file was changed");
        return 0;
    }
    const std::map<std::int64_t, QString> before = rowsOf(reg);
    if (reg.RegisterInsertIdentification(kIdent, kSerial)) {
        reg.BrowseFilter = {RegisterSelection::ValidOfSerial, kSerial, {}};
        Check(reg.RunRegisterQuery(false), "the register cannot be read after an insert");
        Check(reg.browseRows().size() == 1 && reg.browseRows()[0].identification == kIdent,
              "an insert reported stored leaves the serial without its one valid row");
        const std::map<std::int64_t, QString> after = rowsOf(reg);
        for (const auto& [id, row] : before)
            if (!row.startsWith(QString::number(kSerial) + QLatin1Char('|'))) {
                const auto it = after.find(id);
                Check(it != after.end() && it->second == row, "an insert changed another serial's row");
            }
    }
    checkOneValidRowPerSerial(reg);

    if (mode & 2) {
        testsupport::QuietMergeView view;
        fuzzsupport::Dialogs().openFileAnswer = otherPath;
        RegisterMergeFile(reg, view, elsewhere.path());
        fuzzsupport::Dialogs().openFileAnswer.reset();
        Check(fuzzsupport::ReadFile(otherPath) == other, "the merge changed the other file");
        checkOneValidRowPerSerial(reg);
    }
    return 0;
}
