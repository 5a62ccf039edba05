// The portable reader's four operations. The reader collects up to 128 device records in
// the field; at the PC it answers the identification as DeviceKind 1 and hands its memory
// over as 130-byte frames in groups of four: the directory group (its first frame holds
// the allocation map), then one group per record place.
#include "device/decode_device_image.h"
#include "device/device_operations.h"
#include "device/device_timing.h"
#include "device/link_session.h"
#include "device/reader_records.h"
#include "device/time_table.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/serial_port.h"
#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "store/data_file.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr std::uint8_t LanguageCroatian = 2;
// Counted in steps of EraseStepMs, so the wait for the erase answer lasts about half a minute at
// most.
constexpr int EraseCountdownSeconds = 30;
constexpr std::uint32_t EraseStepMs = 1000;
constexpr int ParameterFrames = 4; // the directory group

// Without a configuration the answer is no, and the callers take the branch for the other
// languages.
bool croatian(const AppContext& ctx) { return ctx.config && ctx.config->Language == LanguageCroatian; }

// The directory frame into a new block, without its length byte.
void appendDirectoryBlock(celafeprom& list, const FrameBytes& frame)
{
    ImageBlock& b = list.AppendBlock();
    // Frame byte 1 lands in block byte 0, where usedRecords expects the allocation map. The last
    // byte of the block is not written here.
    std::copy(frame.begin() + 1, frame.begin() + ImageBlockSize, b.begin());
}

// A record frame into a new block, whole.
void appendRecordBlock(celafeprom& list, const FrameBytes& frame)
{
    ImageBlock& b = list.AppendBlock();
    // Frame byte n stays block byte n, unlike in the directory block. ReadReaderRecordHeader
    // counts its byte positions on this layout.
    std::copy(frame.begin(), frame.begin() + ImageBlockSize, b.begin());
}

// Needs the directory frame as block 0, so call it only after appendDirectoryBlock. The copy is
// there because ReaderAllocationMap takes an array of exactly this size.
int usedRecords(const celafeprom& list)
{
    std::uint8_t map[ReaderAllocationMapSize];
    std::copy_n(list.block(0).begin(), ReaderAllocationMapSize, map);
    return ReaderAllocationMap(map);
}

} // namespace

void DeviceOperations::ReadReaderParameters(CommunicationWindow& w)
{
    RunExclusive(w, "ReadReaderParameters", lt(364), [&] { readReaderParameters(w); });
}
void DeviceOperations::SetReaderParameters(CommunicationWindow& w)
{
    RunExclusive(w, "SetReaderParameters", lt(365), [&] { setReaderParameters(w); });
}
void DeviceOperations::EraseReaderData(CommunicationWindow& w)
{
    RunExclusive(w, "EraseReaderData", lt(367), [&] { eraseReaderData(w); });
}
void DeviceOperations::ReadReaderData(CommunicationWindow& w)
{
    RunExclusive(w, "ReadReaderData", lt(371), [&] { readReaderData(w); });
}

// Reads the clock, the diagram date and the number of used records, and stores no records. Only
// the first directory frame is kept, since the count needs nothing else.
void DeviceOperations::readReaderParameters(CommunicationWindow& w)
{
    w.ClearLog();
    w.LogLine(lt(717));
    LinkSession session(ctx_);
    if (!connectionSteps(w, session, DeviceReader))
        return;
    ovlcom1& link = session.link();
    w.LogLine(lt(721));
    w.LogLine(PcTimeLine(lt(731)));
    const QString gap = croatian(ctx_) ? QStringLiteral(" ") : QString(10, QLatin1Char(' '));
    w.LogLine(lt(722) + gap + link.ReadClock());
    w.LogLine(lt(723) + QLatin1Char(' ') + link.ReadDiagramDate());

    // Drops the image of an earlier reading first, so that a failure further on cannot leave old
    // blocks looking like the new result.
    image_.reset();
    const int countRow = w.LogRememberedLine(lt(724));
    image_ = std::make_unique<celafeprom>();
    if (!link.SelectReaderBlock(false))
        return;
    // Must happen before the next ReadNextFrame, which puts its frame into the same FrameBuffer.
    appendDirectoryBlock(*image_, *link.FrameBuffer);
    int frames = 1;
    // The rest of the directory group is received and not kept.
    while (frames < ParameterFrames && link.ReadNextFrame())
        ++frames;
    // A short group is reported with the number of frames received, and the accepting byte below
    // is not sent.
    if (frames < ParameterFrames) {
        w.LogLine(lt(725) + QLatin1Char(' ') + QString::number(frames) + lt(726));
        return;
    }
    SendSingleByte(AnswerAccepted);
    w.ReplaceLine(countRow, lt(727) + QLatin1Char(' ') + QString::number(usedRecords(*image_)));
}

// The user's clock entry and the year check come before the link session is opened, so no
// connection is held while a dialog waits. After that the clock is set first and the diagram date
// second, each only if the step before it succeeded.
void DeviceOperations::setReaderParameters(CommunicationWindow& w)
{
    w.ClearLog();
    w.LogLine(lt(728));
    DeviceEntryWindow* entry = seams_.entryWindow;
    if (entry)
        entry->ShowClockPageModal();
    // Without an entry window the log says the same as when the user left the PC clock alone.
    w.LogLine(entry && entry->ClockSetFlag() ? lt(642) : lt(643));
    // A No in the year check does not stop the setting: the diagram date is then today's
    // where the year's row has none or no row at all.
    if (seams_.dstTable)
        ResetYearCheck(*seams_.dstTable);

    LinkSession session(ctx_);
    if (!connectionSteps(w, session, DeviceReader))
        return;
    ovlcom1& link = session.link();
    w.LogLine(PcTimeLine(lt(731)));
    if (!seams_.timeTable) {
        logLine(QStringLiteral("SetReaderParameters: no time table; the reader clock is not set"));
        return;
    }
    w.LogLine(link.SetClock(ClockForReader, *seams_.timeTable));
    // LastResult 0 means success. On failure the text logged just above is the last thing the
    // operation reports.
    if (link.LastResult != 0)
        return;
    w.LogLine(link.WriteDiagramDate(*seams_.timeTable));
    if (link.LastResult != 0)
        return;
    const QDate today = appClock().now().date();
    // Reached only after both settings succeeded. The notice belongs to January and February of a
    // leap year: it appears on 10 February 2024 but not on 1 March 2024.
    if (today.year() % 4 == 0 && today.month() <= 2 && !croatian(ctx_))
        ShowMessageBox(lt(1448) + QLatin1Char('\n') + lt(1449), mkInformation, mbOK);
}

void DeviceOperations::eraseReaderData(CommunicationWindow& w)
{
    w.ClearLog();
    w.LogLine(lt(732));
    LinkSession session(ctx_);
    if (!connectionSteps(w, session, DeviceReader))
        return;
    ovlcom1& link = session.link();
    int countdown = EraseCountdownSeconds;
    w.RepaintHeading();
    // The row number is kept so that the countdown rewrites this one line instead of adding a line
    // each second.
    const int row = w.LogRememberedLine(lt(733));
    if (!link.EraseReader()) {
        ShowMessageBox(lt(739), mkError, mbOK);
        return;
    }
    std::uint8_t answer = 0;
    int got = 0;
    // Waits a step, then looks for a single byte. An answer found after the first step leaves the
    // countdown at 29. Any byte ends the loop, but only AnswerAccepted counts as success below, so
    // another value is reported like no answer.
    do {
        WaitMoreThan(EraseStepMs);
        --countdown;
        w.ReplaceLine(row, lt(734) + QLatin1Char(' ') + QString::number(countdown) + QStringLiteral(" sec"));
        got = commRead(link.PortId, &answer, 1);
    } while (got != 1 && countdown > 0);
    // An answer in the second that ends the countdown comes too late.
    if (countdown > 0 && got == 1 && answer == AnswerAccepted) {
        w.LogLine(lt(738));
    } else {
        w.LogLine(lt(736));
        w.LogLine(lt(737));
    }
}

void DeviceOperations::readReaderData(CommunicationWindow& w)
{
    w.ClearLog();
    w.LogLine(lt(740));
    LinkSession session(ctx_);
    if (!connectionSteps(w, session, DeviceReader))
        return;
    ovlcom1& link = session.link();

    image_.reset();
    const int countRow = w.LogRememberedLine(lt(724));
    w.RepaintHeading();
    image_ = std::make_unique<celafeprom>();
    if (!link.SelectReaderBlock(true))
        return;
    appendDirectoryBlock(*image_, *link.FrameBuffer);
    const int used = usedRecords(*image_);
    w.ReplaceLine(countRow, lt(727) + QString::number(used));

    const int wanted = (used + 1) * ReaderFramesPerRecord;
    const QString f = QString::number(wanted);
    const int progressRow = w.LogRememberedLine(lt(741) + QLatin1Char(' ') + f + lt(742) + QLatin1Char(' '));
    int frames = 1;
    // A frame the exchange had to ask for again may be the one after it: the reader takes
    // the second "O" for an acknowledgement. Nothing from there on is kept.
    bool askedAgain = false;
    while (frames < wanted && link.ReadNextFrame()) {
        if (link.NextFrameAskedAgain) {
            askedAgain = true;
            logLine(QStringLiteral("ReadReaderData: frame %1 of %2 had to be asked for again; the transfer ends before it")
                        .arg(frames + 1)
                        .arg(wanted));
            break;
        }
        appendRecordBlock(*image_, *link.FrameBuffer);
        ++frames;
        w.ReplaceLine(progressRow, lt(741) + f + lt(743) + QLatin1Char(' ') + QString::number(frames));
    }
    SendSingleByte(AnswerAccepted);
    w.ReplaceLine(progressRow, lt(744));

    const int records = wanted / ReaderFramesPerRecord - 1;
    if (records == 0) {
        w.LogLine(lt(745));
        return;
    }
    if (image_->BlockCount() < ReaderFramesPerRecord)
        w.LogLine(lt(746));
    else
        storeReaderRecords(w, records);
    if (askedAgain) {
        // The places whose four blocks did not all come before the frame asked for again.
        const int read = std::max(0, image_->BlockCount() / ReaderFramesPerRecord - 1);
        const int unread = records - read;
        logLine(QStringLiteral("ReadReaderData: %1 of %2 places left unread; the reader must be read again before it is erased")
                    .arg(unread)
                    .arg(records));
        w.LogLine(lt(1481) + QLatin1Char(' ') + QString::number(unread));
        w.LogLine(lt(1482));
    }
}

// The records of the first complete groups: the valid ones decoded and stored, in order.
void DeviceOperations::storeReaderRecords(CommunicationWindow& w, int records)
{
    celafeprom& list = *image_;
    const auto firstBlock = [](int i) { return i * ReaderFramesPerRecord; }; // record i from 1
    const auto complete = [&](int i) { return firstBlock(i) + ReaderFramesPerRecord <= list.BlockCount(); };

    int valid = 0;
    for (int i = 1; i <= records && complete(i); ++i)
        valid += ReadReaderRecordHeader(list.block(firstBlock(i))).valid ? 1 : 0;
    list.ValidRecordCount = std::uint16_t(valid);
    w.LogLine(lt(747) + QLatin1Char(' ') + QString::number(valid));
    if (valid == 0) {
        w.LogLine(lt(748));
        return;
    }
    w.LogLine(lt(749) + QLatin1Char(' '));
    if (!ctx_.dataFile || !ctx_.indexStore || !ctx_.linkFile || !seams_.dstTable) {
        logLine(QStringLiteral("ReadReaderData: no data file to store the records in"));
        return;
    }
    for (int i = 1; i <= records && complete(i); ++i) {
        const ReaderRecordHeader h = ReadReaderRecordHeader(list.block(firstBlock(i)));
        if (!h.valid)
            continue;
        const QString number = QString::number(i) + QStringLiteral(".:");
        if (!h.serialIsNumber) {
            // Not decoded: a serial number read from such bytes would be a guess.
            logLine(QStringLiteral("ReadReaderData: record %1 not decoded, its serial bytes \"%2\" are no number").arg(i).arg(h.serialText));
            w.LogLine(number + QLatin1Char(',') + lt(752) + h.serialText + QLatin1Char(',') + lt(751) + QLatin1Char(' ') + lt(150));
            continue;
        }
        std::int32_t serial = h.serial;
        if (serial == 0) {
            // As the ITRON import does: no device has serial number 0.
            logLine(QStringLiteral("ReadReaderData: record %1 has serial number 0; stored with %2").arg(i).arg(ItronSerialFallback));
            ShowMessageBox(lt(768) + QLatin1Char('\n') + lt(769), mkWarning, mbOK);
            serial = ItronSerialFallback;
        }
        DecodeRequest rq;
        rq.image = DeviceImage::of(list, firstBlock(i));
        rq.source = isReader;
        rq.imageOffset = 32;
        rq.store = true;
        rq.chronological = true;
        rq.serial = serial;
        ctx_.dataFile->CurrentRecord.setSerialNumber(serial);
        const DecodeOutcome outcome = DecodeDeviceImage(ctx_, *seams_.dstTable, rq);
        const DataRecord& r = ctx_.dataFile->CurrentRecord;
        w.LogLine(number + r.Identification() + QLatin1Char(',') + lt(752) + QString::number(serial) + QLatin1Char(',') +
                  (outcome == DecodeOutcome::Stored ? FormatPackedDateTime(r.PeriodEnd(), 0) : lt(751)));
    }
}
