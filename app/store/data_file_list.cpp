/*
 * Edits a private copy of the configuration's list of data files: the constructor takes the copy,
 * Find and Add extend it, Remove shortens it, and Store alone writes it back. Dropping the object
 * without Store leaves the configuration unchanged.
 */
#include "store/data_file_list.h"

#include "core/io_messages.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "platform/dialogs.h"
#include "platform/file_filter.h"

#include <QDir>
#include <QFileInfo>

using namespace platform;

DataFileList::DataFileList(const Tdataparam1& config)
{
    // The stored count may disagree with the list, so it is clamped: -1 gives an empty copy, 5
    // with only 3 names gives 3.
    const int count = std::clamp<int>(config.DataFilesCount, 0, int(config.DataFiles.size()));
    lines_ = config.DataFiles.mid(0, count);
}

void DataFileList::Find()
{
    FileDialogRequest r;
    r.caption = QStringLiteral("NALEZENI DATOVYCH SOUBORU");
    r.defaultSuffix = QStringLiteral("DB1");
    r.fileName = QStringLiteral("*.db1");
    r.filter = FileFilterFromOld(QStringLiteral("*.db1 - Data z OXA1  (*.DB1)|*.DB1"));
    r.newFileAllowed = true;
    const std::optional<QString> chosen = dialogs().openFileName(r);
    if (!chosen)
        return;
    if (RefuseUnstorablePath(*chosen))
        return;
    const QFileInfo info(*chosen);
    // A missing file is taken only when its folder exists and the answer is Yes; it is not created
    // here.
    if (!info.exists()) {
        // The folder must exist; a missing file is offered for creation.
        if (!info.absoluteDir().exists()
            || ShowMessageBox(*chosen + QLatin1Char('\n') + lt(181), mkConfirmation, mbYesNo) != mrYes)
            return;
    }
    Add(*chosen);
}

bool DataFileList::Add(const QString& path)
{
    for (const QString& line : lines_)
        if (line.compare(path, Qt::CaseInsensitive) == 0) {
            dialogs().messageBox(QStringLiteral("Soubor dat je jiz vybran !"), mkError, mbOK, 0);
            return false;
        }
    lines_ << path;
    return true;
}

void DataFileList::Remove(int selected)
{
    if (selected < 0 || selected >= lines_.size()) {
        dialogs().messageBox(QStringLiteral("Soubor dat musi byt oznacen !"), mkError, mbOK, 0);
        return;
    }
    lines_.removeAt(selected);
}

void DataFileList::Store(Tdataparam1& config) const
{
    // The count is a 16-bit number and stops at 32767.
    config.DataFiles = lines_;
    config.DataFilesCount = std::int16_t(std::min<qsizetype>(lines_.size(), 32767));
}
