/*
 * Copies the records of a second data file onto the end of the open one, unchanged. ChooseFile
 * checks a path and remembers it; AppendClick takes the store hold and calls
 * AppendDataFileRecords, which reads record after record into the CurrentRecord of the shared
 * dbfOXA and lets its Append write it. The labels are plain state for a window to show. A
 * successful choice has to come first, because the append opens whatever AppendFileName holds.
 */
#include "store/data_file_append.h"

#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/store_hold.h"
#include "store/data_file.h"

#include "platform/typed_file.h"

#include <QFileInfo>
#include <filesystem>

using namespace platform;

namespace {

const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);

QString records(std::int32_t n) { return QStringLiteral("Zaznamu: ") + QString::number(n); }

// The same file, whatever the spelling of the paths: a symlink, "./", "..".
bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // With an error code a failure is reported there instead of being thrown. A path that cannot
    // be examined counts as different, and ChooseFile's later test for a regular file deals with a
    // missing one.
    std::error_code ec;
    const bool same = std::filesystem::equivalent(std::filesystem::path(a.toStdString()),
                                                  std::filesystem::path(b.toStdString()), ec);
    return !ec && same;
}

} // namespace

DataFileAppend::DataFileAppend(dbfOXA& data) : data_(data), file_(std::make_unique<TypedFile>(DataRecordSize))
{
    Label5 = {data_.Path, {}};
    Label10 = {records(data_.RecordCount), {}};
    Label6 = {QStringLiteral("Nvybran"), {}};
    Label11 = {QStringLiteral("?"), {}};
    Label9 = {QStringLiteral(" 0 "), kYellow};
    AppendError = 0;
    AppendFileOpen = 0;
}

DataFileAppend::~DataFileAppend() { CloseChosenFile(); }

void DataFileAppend::CloseChosenFile()
{
    if (AppendFileOpen == 1 || file_->isOpen())
        file_->close();
    AppendFileOpen = 0;
}

bool DataFileAppend::ChooseFile(const QString& path)
{
    CloseChosenFile();
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("DB1"), Qt::CaseInsensitive) != 0) {
        ShowMessageBox(lt(889) + info.fileName() + QLatin1Char('\n') + lt(917) + QLatin1Char('\n')
                           + QStringLiteral("Povolena pripona je *.DB1."),
                       mkError, mbOK);
        return false;
    }
    AppendFileName = path;
    if (sameFile(path, data_.Path)) {
        ShowMessageBox(QStringLiteral("Pripojovany soubor je stejny !"), mkError, mbOK);
        return false;
    }
    if (!info.isFile()) {
        ShowMessageBox(lt(889) + path + lt(919) + QLatin1Char('\n') + lt(920), mkWarning, mbOK);
        return false;
    }
    const qint64 size = info.size();
    // The size must be a multiple of 797: 1594 bytes pass as 2 records, 1600 leave 6 over and are
    // refused. An empty file passes with 0 records; the append then reports it.
    if ((size >= 1 && size <= qint64(DataRecordSize) - 1) || size % qint64(DataRecordSize) != 0) {
        ShowMessageBox(lt(321) + QLatin1Char(' ') + path + QLatin1Char('\n') + lt(322), mkWarning, mbOK);
        return false;
    }
    AppendRecordCount = std::int32_t(size / qint64(DataRecordSize));
    Label10 = {records(data_.RecordCount), {}};
    Label11 = {records(AppendRecordCount), Label11.colour};
    Label6 = {path, Label6.colour};
    Label9 = {QStringLiteral(" 0 "), kYellow};
    AppendEnabled = true;
    return true;
}

void DataFileAppend::AppendClick(const std::function<void()>& progress)
{
    // The menu item's caption: the language files have no text for it.
    const StoreHold hold(QStringLiteral("PRIPOJ DATOVY SOUBOR"));
    // Without the hold nothing is appended and AppendEnabled stays as it was, so the click can be
    // repeated.
    if (!hold)
        return;
    AppendDataFileRecords(progress);
    if (AppendError == 221)
        ShowMessageBox(QStringLiteral("Chyba pri pripojovani dat ze souboru !\n") + AppendFileName, mkError, mbOK);
    AppendEnabled = false;
}

void DataFileAppend::AppendDataFileRecords(const std::function<void()>& progress)
{
    // Ends the append when the chosen file cannot be opened, sized or read. Records appended
    // before that stay in the data file.
    const auto ioFailed = [this] {
        CloseChosenFile();
        ShowMessageBox(lt(1111) + QLatin1Char(' ') + AppendFileName + QStringLiteral(" !"), mkError, mbOK);
    };
    file_->assign(AppendFileName);
    if (file_->resetReadOnly() != ioOk)
        return ioFailed();
    AppendFileOpen = 1;
    std::int64_t count = 0;
    if (file_->fileSize(count) != ioOk)
        return ioFailed();
    // Counted afresh from the opened file, so one that changed since it was chosen is walked at
    // its present length.
    const auto n = std::int32_t(count);
    if (n == 0) {
        ShowMessageBox(lt(889) + AppendFileName + lt(1129), mkWarning, mbOK);
    } else {
        AppendedCount = 0;
        Label9.colour = kYellow;
        for (std::int32_t i = 0; i < n; ++i) {
            // dbfOXA::Append writes from CurrentRecord, so the record is read straight into it,
            // over whatever record was there.
            if (file_->seek(i) != ioOk || file_->read(data_.CurrentRecord.data()) != ioOk)
                return ioFailed();
            data_.Append();
            if (data_.Status != 0) {
                // A refused record does not end the loop. With one refusal among ten the label
                // ends at "9 z 10".
                AppendError = 221;
            } else {
                ++AppendedCount;
                appendedAny_ = true;
            }
            Label9.text = QString::number(AppendedCount) + QStringLiteral(" z ") + QString::number(n);
            if (progress)
                progress();
        }
    }
    CloseChosenFile();
    Label9 = {QString::number(AppendedCount) + QStringLiteral(" z ") + QString::number(n)
                  + QStringLiteral(" ; Pripojovani je ukonceno."),
              kLime};
    // Cut to 60 characters before and after the addition: "Zaznamu: 120" with 5 appended becomes
    // "Zaznamu: 120+5".
    Label10 = {(Label10.text.left(60) + QLatin1Char('+') + QString::number(AppendedCount)).left(60), kLime};
}
