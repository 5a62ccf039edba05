// The import of ITRON files: handheld terminals save device records as files of 530-byte
// records (*.DTX); each record's image parts become a memory image that is decoded and
// stored like a reader record.
#include "device/decode_device_image.h"
#include "device/device_operations.h"
#include "device/reader_records.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "store/data_file.h"
#include "store/link_file.h"

#include <QFile>
#include <QFileInfo>

using namespace platform;

namespace {

const QString ItronExtension = QStringLiteral("DTX");

} // namespace

// The public entry holds no import logic: it hands the private importItronFile of the same
// spelling to RunExclusive. The lambda holds the window by reference, so the window has to outlive
// the run.
void DeviceOperations::ImportItronFile(CommunicationWindow& w)
{
    RunExclusive(w, "ImportItronFile", lt(381), [&] { importItronFile(w); });
}

void DeviceOperations::importItronFile(CommunicationWindow& w)
{
    // Without a configuration both strings stay empty and the import still goes on; the dialog
    // then simply gets no start folder.
    const QString dataFolder = ctx_.config ? ctx_.config->DataFolder : QString();
    const QString dataFileName = ctx_.config ? ctx_.config->DataFileName : QString();
    w.ClearLog();
    w.LogLine(lt(755));
    w.LogLine(lt(756) + QLatin1Char(' '));
    w.LogLine(QStringLiteral("  ") + dataFolder + dataFileName);
    w.LogLine(lt(757) + QLatin1Char(' '));

    FileDialogRequest rq;
    rq.caption = lt(757);
    rq.folder = dataFolder;
    rq.fileName = QStringLiteral("*.DTX");
    // The handhelds write the extension in capitals, a copy may have it in small letters:
    // the dialogs match the pattern in any letter case.
    rq.filter = QStringLiteral("DTX (*.dtx)");
    rq.defaultSuffix = ItronExtension;
    const std::optional<QString> chosen = dialogs().openFileName(rq);
    if (!chosen)
        return;
    w.ItronFileName = *chosen;
    // A reference to the window's field, not a copy: every later message and log entry reads
    // ItronFileName itself, so it must not change while the import runs.
    const QString& name = w.ItronFileName;

    // suffix() is the part after the last dot, so "a.b.dtx" passes and "a.dtx.bak" does not. The
    // filter alone is not enough, since a name can also be typed into a dialog.
    if (QFileInfo(name).suffix().compare(ItronExtension, Qt::CaseInsensitive) != 0) {
        ShowMessageBox(lt(542) + name + QLatin1Char('\n') + lt(758) + QLatin1Char('\n') + lt(759), mkError, mbOK);
        return;
    }
    w.LogLine(QStringLiteral("  ") + name);
    // isFile() is false for a missing path and for a folder alike; both get the same message.
    if (!QFileInfo(name).isFile()) {
        ShowMessageBox(lt(542) + name + lt(760) + QLatin1Char('\n') + lt(761), mkWarning, mbOK);
        return;
    }

    // Read only; closed on every way out.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("ImportItronFile: %1 cannot be opened: %2").arg(name, file.errorString()));
        ShowMessageBox(name + QLatin1Char('\n') + file.errorString(), mkError, mbOK);
        return;
    }
    const qint64 size = file.size();
    // Only whole records are accepted: with 530-byte records 1590 bytes give a count of 3, while
    // 1600 bytes are refused. The first test catches the empty file, whose remainder would be 0.
    if (size < ItronRecordSize || size % ItronRecordSize != 0) {
        ShowMessageBox(lt(762) + QLatin1Char('\n') + lt(763), mkError, mbOK);
        return;
    }
    const qint64 count = size / ItronRecordSize;
    w.LogLine(lt(764) + QLatin1Char(' ') + QString::number(count));
    w.LogLine(lt(765) + QLatin1Char(' '));

    // Four zeroed blocks, reused for every record.
    image_ = std::make_unique<celafeprom>();
    for (int b = 0; b < ReaderFramesPerRecord; ++b)
        image_->AppendBlock();

    // The data file, the link file and the time table are dereferenced in the loop without further
    // tests, so this check has to stay ahead of it. The index store is only required to exist
    // here.
    if (!ctx_.dataFile || !ctx_.indexStore || !ctx_.linkFile || !seams_.dstTable) {
        logLine(QStringLiteral("ImportItronFile: no data file to store the records in"));
        return;
    }
    dbfOXA& data = *ctx_.dataFile;
    // The window paints the record lines a few times a second; the rest when the loop ends,
    // however it ends.
    struct LogBurst {
        explicit LogBurst(CommunicationWindow& w) : w(w) { w.BeginLogBurst(); }
        ~LogBurst() { w.EndLogBurst(); }
        CommunicationWindow& w;
    } burst(w);
    std::uint8_t record[ItronRecordSize];
    qint64 lineNumber = 0;
    // The counter moves on only after a complete record has been read. The limit is the size
    // measured above, so bytes added to the file later are not read.
    for (qint64 read = 0; read < count;) {
        const qint64 got = file.read(reinterpret_cast<char*>(record), ItronRecordSize);
        if (got < 0) {
            logLine(QStringLiteral("ImportItronFile: reading %1 failed: %2").arg(name, file.errorString()));
            ShowMessageBox(lt(766) + QLatin1Char('\n') + lt(767), mkError, mbOK);
            break;
        }
        // A short read, as when the file has shrunk since it was measured, ends the import without
        // a message; a negative count above is a real read error and is reported.
        if (got < ItronRecordSize)
            break;
        ++read;

        const ItronRecordFields fields = ReadItronRecord(record);
        // A record without a readable serial number is not skipped: after the warning it goes on
        // under the fallback number.
        std::int32_t serial = ItronSerialFallback;
        if (fields.serial) {
            serial = *fields.serial;
        } else {
            ShowMessageBox(lt(768) + QLatin1Char('\n') + lt(769), mkWarning, mbOK);
        }
        // Set before the sum is looked at, so a record with a bad sum also leaves its serial
        // number and identification in CurrentRecord.
        data.CurrentRecord.setSerialNumber(serial);
        data.CurrentRecord.setIdentification(fields.identification);

        QString suffix;
        bool goOn = true;
        // A bad sum skips decoding and storing for this record only; the loop goes on and the log
        // line gets a suffix that marks it.
        if (!fields.sumOk) {
            ShowMessageBox(lt(770) + QLatin1Char('\n') + lt(771), mkError, mbOK);
            suffix = lt(772);
        } else {
            FillItronImage(*image_, record);
            DecodeRequest d;
            d.image = DeviceImage::of(*image_);
            d.source = isItron;
            d.imageOffset = 0;
            d.store = true;
            d.chronological = true;
            d.serial = serial;
            d.identification = fields.identification;
            DecodeDeviceImage(ctx_, *seams_.dstTable, d);
            // A status other than 0 in either file counts as not stored. Yes goes on with the next
            // record; No ends the loop, but only after this record's line has been logged.
            if (data.Status != 0 || ctx_.linkFile->Status != 0) {
                logLine(QStringLiteral("ImportItronFile: record %1 of %2 not stored (data file status %3, link file status %4)")
                            .arg(read)
                            .arg(name)
                            .arg(data.Status)
                            .arg(ctx_.linkFile->Status));
                goOn = ShowMessageBox(lt(773) + QLatin1Char('\n') + lt(774), mkError, mbYesNo) == mrYes;
                suffix = lt(775);
            }
        }
        // Records that failed are numbered too. The third record with serial 1234 and
        // identification "A7" is logged as "3:1234 , A7", followed by the suffix if there is one.
        ++lineNumber;
        w.LogLine(QString::number(lineNumber) + QLatin1Char(':') + QString::number(serial) + QStringLiteral(" , ") +
                  fields.identification + suffix);
        // Lets waiting events run between two records. That is also when a request to quit can
        // arrive, which is why quitRequested is tested after it.
        w.ProcessPendingMessages();
        if (!goOn)
            break;
        // Stops between records, never inside one; what has been stored so far stays stored.
        if (ctx_.quitRequested) {
            logLine(QStringLiteral("ImportItronFile: the program is ending; %1 of %2 records of %3 imported").arg(read).arg(count).arg(name));
            break;
        }
    }
}
