#include "device/decode_device_image.h"

#include "device/outside_identification.h"
#include "device/ovlcom1.h"
#include "device/read_time_corrections.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "core/app_context.h"
#include "core/calendar.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "store/data_file.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/link_file.h"

namespace {

constexpr int SettledIdentificationCapacity = 80;
constexpr std::int32_t ReaderSerialBase = 300;
constexpr std::int32_t MaxReaderNumber = 255;

std::uint8_t recordOriginOf(int source)
{
    switch (source) {
    case isReader: return roReader;
    case isItron: return roItron;
    default: return roDevice;
    }
}

// Settles the identification of the record being stored (t of up to 80 characters).
QString settleIdentification(AppContext& ctx, const DecodeRequest& rq)
{
    IdentRegister* reg = ctx.identRegister;
    const bool readerOption = ctx.commandLine.OptionReaderFlag != 0;
    const std::int32_t serial = rq.serial;
    const QString serialText = QString::number(serial);

    // A device read counts an identification that is only the serial number as none.
    const bool keepSerialText = !(rq.source == isDeviceRead || readerOption);
    QString t = reg ? reg->RegisterLookupSerial(serial, keepSerialText) : QString();

    // An import's own identification wins over the register's: the register is given it where the
    // conditions below allow, and the record takes it in either case.
    if (rq.source == isItron && reg && t != rq.identification) {
        if (t.isEmpty() && reg->RegisterLookupState == 1)
            reg->RegisterInsertIdentification(rq.identification, serial);
        else if (reg->RegisterFindDiscardedToday(rq.identification, serial).isEmpty())
            reg->RegisterReplaceIdentification(rq.identification, serial);
        t = rq.identification;
    }

    // With the reader option the user is not asked: an outside answer is used with its blanks
    // turned to underscores, so "AB 12" becomes "AB_12", and a failed or empty query falls back to
    // the padded serial number.
    if (readerOption && t.isEmpty()) {
        QString outside;
        const QString setting = ctx.config ? ctx.config->TechProgramFolder : QString();
        const std::int16_t rc = QueryOutsideIdentification(ctx.programFolder, setting, serialText, outside,
                                                           SettledIdentificationCapacity);
        if (rc == 0 && !outside.isEmpty())
            t = outside.replace(QLatin1Char(' '), QLatin1Char('_'));
        else
            t = PaddedSerialIdentification(serial);
    } else if (t.isEmpty() && (rq.source == isDeviceRead || rq.source == isReader)) {
        if (reg) {
            t = reg->RegisterAskIdentification(serial, lt(696));
        } else {
            platform::logLine(QStringLiteral("No identification register: serial %1 gets its number as identification").arg(serial));
            t = PaddedSerialIdentification(serial);
        }
    }
    return t.left(SettledIdentificationCapacity);
}

} // namespace

QString PaddedSerialIdentification(std::int32_t serial)
{
    // The zero-filled number is followed by blanks up to the full length of the record's
    // identification field.
    return IdentRegister::zeroFilledSerial(serial).leftJustified(DataRecord::IdentificationCapacity, QLatin1Char(' '));
}

DecodeOutcome DecodeDeviceImage(AppContext& ctx, DstTimeTable& timeTable, const DecodeRequest& rq)
{
    dbfOXA& data = *ctx.dataFile;

    // 1. The image map, into a cleared record.
    DataRecord record;
    record.setSerialNumber(rq.serial);
    if (rq.source == isItron)
        record.setIdentification(rq.identification);
    QStringList notes;
    DeviceLeapFlag = FillRecordFromImage(record, rq.image, rq.imageOffset, PackDateTime(DateTimePartsOf(platform::appClock().now())), &notes);
    for (const QString& n : notes)
        platform::logLine(QStringLiteral("Image of serial %1: %2").arg(rq.serial).arg(n));

    // 2. The read-time corrections; only a device read asks about missing years.
    CorrectReadTimes(record, rq.source == isDeviceRead, timeTable, DeviceLeapFlag);

    // 3. The visualisation: shown as a chain of its own, nothing stored.
    if (!rq.store) {
        const QString known = ctx.identRegister ? ctx.identRegister->RegisterLookupSerial(rq.serial, true) : QString();
        record.setIdentification(known.isEmpty() ? lt(694) : known);
        record.setNote(lt(695));
        data.CurrentRecord = record;
        data.ChainCount = 1;
        data.CurrentRecordNumber = 1;
        data.ChainPosition = 1;
        data.NextRecord = -1;
        data.PreviousRecord = -1;
        return DecodeOutcome::Shown;
    }

    // 4. The identification (may ask, may throw EDLLLoadError: nothing is stored then).
    data.CurrentRecord = record;
    const QString identification = settleIdentification(ctx, rq);
    record.setIdentification(identification.left(DataRecord::IdentificationCapacity));

    // 5. The note.
    record.setNote(QString());
    if (rq.askForNote) {
        const std::optional<QString> note = platform::dialogs().inputBox(lt(697), lt(698), QString(), DataRecord::NoteCapacity);
        if (note && !note->isEmpty())
            record.setNote(note->left(DataRecord::NoteCapacity));
    }

    // 6.-7. The marks, the origin and the reader's number.
    record.setDiscardedMark(0);
    record.setDecodedMark(1);
    record.setRecordOrigin(recordOriginOf(rq.source));
    if (rq.source == isReader && SerialLinkObject) {
        std::int32_t number = SerialLinkObject->DeviceSerial;
        if (number >= ReaderSerialBase)
            number -= ReaderSerialBase;
        if (number > MaxReaderNumber)
            number = MaxReaderNumber;
        SerialLinkObject->DeviceSerial = number;
        record.setReaderNumber(std::uint8_t(std::clamp<std::int32_t>(number, 0, MaxReaderNumber)));
    }

    // 8.-9. Store.
    data.CurrentRecord = record;
    ctx.linkFile->Entry.mark = 0;
    IndexStore& index = *ctx.indexStore;
    bool stored = false;
    bool refused = false;
    if (rq.chronological) {
        stored = index.StoreReadRecord(true);
        refused = !stored && data.Status == 0 && ctx.linkFile->Status == 0;
    } else if (index.IndexAppendedRecord()) {
        data.Append();
        stored = data.Status == 0;
    } else {
        // The link entries could not be written: the record is not appended, so no record
        // stands in the file without its entries.
        platform::logLine(QStringLiteral("Record of serial %1 not stored: the link file could not be written").arg(rq.serial));
    }

    // 10. The ITRON import looks at the statuses itself.
    if (stored)
        return DecodeOutcome::Stored;
    if (refused)
        return DecodeOutcome::NotStored;
    if (rq.source != isItron)
        ShowMessageBox(lt(699), platform::mkError, platform::mbOK);
    return DecodeOutcome::StoreFailed;
}
