#include "device/device_operations.h"

#include "device/decode_device_image.h"
#include "device/link_session.h"
#include "device/outside_identification.h"
#include "device/ovlcom1.h"
#include "device/time_table.h"
#include "platform/busy.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "core/app_context.h"
#include "core/calendar.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/store_hold.h"
#include "store/data_file.h"
#include "store/ident_register.h"
#include "store/index_store.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr std::int32_t FirstSteppingSerial = 30000;
constexpr std::int32_t LastSteppingSerial = 39999;
constexpr std::int32_t SteppingSerialOfNewType = 1000002;

// Callers compare the result with mrYes, so any other way of leaving the box counts as a No.
int question(const QString& text) { return ShowMessageBox(text, mkWarning, mbYesNo); }
void error(const QString& text) { ShowMessageBox(text, mkError, mbOK); }

// One message of a year check: an error on the first pass, later a question that ends with
// text 646 and whose No stops the check. True when the check goes on.
bool yearMessage(bool firstPass, const QString& lines)
{
    // An error box offers no choice, so the first pass goes on to the time management window,
    // where the user can fill the gap. Only a gap that is still there afterwards is put as a
    // question.
    if (firstPass) {
        error(lines);
        return true;
    }
    return question(lines + QLatin1Char('\n') + lt(646)) == mrYes;
}

// The note and the identification of the record an image became.
void logRecordLines(CommunicationWindow& w, const DataRecord& r)
{
    w.LogLine(lt(712) + QLatin1Char(' ') + r.Note());
    w.LogLine(lt(713) + QLatin1Char(' ') + r.Identification());
}

} // namespace

QString PcTimeLine(const QString& text)
{
    // The clock is read once, so the time, the weekday and the year test belong to the same moment
    // even around midnight.
    const QDateTime now = appClock().now();
    const QDate d = now.date();
    QString t = now.toString(QStringLiteral("hh:mm:ss dd.MM.yy"));
    const QString weekday = WeekdayNames[CalcDayOfWeek(std::uint16_t(d.day()), std::uint16_t(d.month()), std::uint16_t(d.year()))];
    // Position 9 is the first character after "hh:mm:ss ", so the weekday lands between time and
    // date: "14:05:09 03.02.24" becomes "14:05:09 Www 03.02.24", and 2024 % 4 == 0 selects text
    // 634.
    t.insert(9, weekday + QLatin1Char(' '));
    return text + QLatin1Char(' ') + t + QStringLiteral("  ") + (d.year() % 4 == 0 ? lt(634) : lt(633));
}

bool HasLcdStepping(std::int32_t serial)
{
    // Both ends of the range count: 30000 and 39999 give true, 40000 gives false, and 1000002 is
    // matched as a single number.
    return (serial >= FirstSteppingSerial && serial <= LastSteppingSerial) || serial == SteppingSerialOfNewType;
}

// Repeats check, messages and window until the flags no longer matter to a read. With only
// ChangeDateMissing set, the first pass shows 644 and 701 as an error and opens the window; if the
// date is then entered the next check gives 0 and the loop ends, otherwise the same lines return
// as a question.
void ReadYearCheck(DstTimeTable& table)
{
    bool firstPass = true;
    for (;;) {
        const std::uint8_t flags = table.CheckTimeTableYear(0, true);
        bool goOn = true;
        // A missing row is compared as a whole value and reported alone, while the other flags are
        // tested bit by bit because several can be set together.
        if (flags == YearRowMissing) {
            goOn = yearMessage(firstPass, lt(644) + QLatin1Char('\n') + lt(645));
        } else {
            if (goOn && (flags & ChangeDateMissing))
                goOn = yearMessage(firstPass, lt(644) + QLatin1Char('\n') + lt(701));
            if (goOn && (flags & PcTimeMissing))
                goOn = yearMessage(firstPass, lt(652) + QLatin1Char('\n') + lt(653));
        }
        // A No ends only the check. Nothing is returned to the caller, so the read itself goes on.
        if (!goOn)
            return;
        if (flags != 0 && flags != DiagramDateMissing && flags != DiagramDatePast)
            table.ShowTimeManagement();
        // A missing or past daily-diagram date does not hold the read up.
        if (flags == 0 || flags == DiagramDateMissing || flags == DiagramDatePast ||
            flags == (DiagramDateMissing | DiagramDatePast))
            return;
        firstPass = false;
    }
}

// Stricter than the read check about the daily-diagram date, because resetDevice later writes that
// date into the ammeter.
void ResetYearCheck(DstTimeTable& table)
{
    bool firstPass = true;
    // The first check stands before the loop and later ones follow the window, so each pass
    // reports the state the user last left. With flags 0 at the start no message appears, but the
    // window still opens once.
    std::uint8_t flags = table.CheckTimeTableYear(0, true);
    for (;;) {
        bool goOn = true;
        if (flags == YearRowMissing)
            goOn = yearMessage(firstPass, lt(644) + QLatin1Char('\n') + lt(645));
        if (goOn && (flags & DiagramDateMissing))
            goOn = firstPass ? yearMessage(true, lt(644) + QLatin1Char('\n') + lt(649))
                             : yearMessage(false, lt(644) + QLatin1Char('\n') + lt(647));
        if (goOn && (flags & DiagramDatePast))
            goOn = yearMessage(firstPass, lt(650) + QLatin1Char('\n') + lt(651));
        if (goOn && (flags & PcTimeMissing))
            goOn = firstPass ? yearMessage(true, lt(652) + QLatin1Char('\n') + lt(653))
                             : yearMessage(false, lt(652) + QLatin1Char(' ') + QLatin1Char('\n') + lt(653));
        if (!goOn)
            return;
        table.ShowTimeManagement();
        flags = table.CheckTimeTableYear(0, true);
        firstPass = false;
        // A missing change date is accepted here and has no message in this loop.
        if (flags == 0 || flags == ChangeDateMissing)
            return;
    }
}

// ---------------------------------------------------------------- the link of an operation

DeviceOperations::DeviceOperations(AppContext& ctx, DeviceOperationSeams seams) : ctx_(ctx), seams_(std::move(seams)) {}

// A measurement may still own the link at this point, because its session gave up ending it. Other
// operations end theirs before they return.
DeviceOperations::~DeviceOperations()
{
    if (measuring_)
        EndSerialLink();
}

// Logs port, serial number and name before judging the answer, so the log shows what was found
// even when the operation is refused. The link must already be connected, which creating the
// LinkSession does.
bool DeviceOperations::connectionSteps(CommunicationWindow& w, LinkSession& session, std::uint8_t wantedKind)
{
    ovlcom1& link = session.link();
    if (link.PortNumber != 0)
        w.LogLine(lt(626) + QString::number(link.PortNumber));
    w.LogLine(lt(627) + QLatin1Char(' ') + QString::number(link.DeviceSerial));
    w.LogLine(lt(628) + QLatin1Char(' ') + link.DeviceName);
    // Tested before the kind, so that silence is not reported as a wrong device.
    if (link.DeviceKind == DeviceNoAnswer)
        return false;
    if (link.DeviceKind == wantedKind)
        return true;
    if (wantedKind == DeviceReader) {
        w.LogLine(lt(718));
        w.LogLine(lt(719));
        w.LogLine(lt(720));
    } else {
        w.LogLine(lt(629));
        w.LogLine(lt(630));
        w.LogLine(lt(631));
    }
    return false;
}

// Needs both the flag and the link object: the flag alone does not prove a link, and a link alone
// may belong to an operation that is still running.
bool DeviceOperations::ControlMeasurementHoldsPort() const { return measuring_ && SerialLinkObject; }

void DeviceOperations::EndControlMeasurement(CommunicationWindow& w)
{
    // The timer stops before the link goes, so no further tick is scheduled for a link that is
    // about to be freed.
    w.SetPollTimerEnabled(false);
    // The caller's window need not be the one that started the measurement. An operation run with
    // another window would otherwise leave the first one's timer going.
    if (measuringWindow_ && measuringWindow_ != &w)
        measuringWindow_->SetPollTimerEnabled(false);
    if (SerialLinkObject)
        EndSerialLink();
    measuring_ = false;
    measuringWindow_ = nullptr;
}

bool DeviceOperations::RunExclusive(CommunicationWindow& w, const char* name, const QString& title,
                                    const std::function<void()>& operation)
{
    // Another operation on the data file or the register (the ITRON import letting
    // messages run, an export) is named to the user. A device operation holds the store
    // for its whole run, so this also keeps one from starting inside another.
    const StoreHold hold(title);
    if (!hold) {
        logLine(QStringLiteral("%1 not started: %2 is running").arg(QLatin1String(name), StoreHold::RunningOperation()));
        return false;
    }
    if (measuring_) {
        logLine(QStringLiteral("%1 ends the control measurement that held the port").arg(QLatin1String(name)));
        EndControlMeasurement(w);
    }
    running_ = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{running_};
    try {
        operation();
    } catch (const EDLLLoadError& e) {
        // The connection has been ended on the way out.
        logLine(QStringLiteral("%1 ended: %2").arg(QLatin1String(name), e.message()));
        error(e.message());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("%1 ended by an error: %2").arg(QLatin1String(name), QString::fromLocal8Bit(e.what())));
        error(QString::fromLocal8Bit(e.what()));
    }
    return true;
}

std::uint32_t DeviceOperations::ReadAmmeterSerial(CommunicationWindow& w)
{
    std::uint32_t serial = 0;
    RunExclusive(w, "ReadAmmeterSerial", lt(416), [&] {
        LinkSession session(ctx_);
        const ovlcom1& link = session.link();
        if (link.DeviceKind == DeviceAmmeter) {
            serial = std::uint32_t(link.DeviceSerial);
            logLine(QStringLiteral("ReadAmmeterSerial: %1 on COM%2").arg(link.DeviceSerial).arg(link.PortNumber));
        } else {
            logLine(QStringLiteral("ReadAmmeterSerial: no ammeter (device kind %1)").arg(link.DeviceKind));
            ShowMessageBox(lt(533) + QLatin1Char('\n') + lt(534), mkWarning, mbOK);
        }
    });
    return serial;
}

void DeviceOperations::ReadDeviceData(CommunicationWindow& w)
{
    RunExclusive(w, "ReadDeviceData", lt(359), [&] { readDeviceData(w); });
}
void DeviceOperations::ResetDevice(CommunicationWindow& w)
{
    RunExclusive(w, "ResetDevice", lt(320), [&] { resetDevice(w); });
}
void DeviceOperations::StartControlMeasurement(CommunicationWindow& w)
{
    RunExclusive(w, "StartControlMeasurement", lt(357), [&] { startControlMeasurement(w); });
}
void DeviceOperations::ReadDeviceParameters(CommunicationWindow& w)
{
    RunExclusive(w, "ReadDeviceParameters", lt(338), [&] { readDeviceParameters(w); });
}
void DeviceOperations::SetDeviceLcdStepping(CommunicationWindow& w)
{
    RunExclusive(w, "SetDeviceLcdStepping", lt(382), [&] { setDeviceLcdStepping(w); });
}
void DeviceOperations::VisualiseDeviceData(CommunicationWindow& w)
{
    RunExclusive(w, "VisualiseDeviceData", lt(359), [&] { visualiseDeviceData(w); });
}

// ---------------------------------------------------------------- reading the image

bool DeviceOperations::readImage(ovlcom1& link)
{
    // A failed transfer returns before image_ is replaced, so the image of the previous read stays
    // available.
    if (!link.ReadMeasuredBlock())
        return false;
    image_ = std::make_unique<celafeprom>();
    const FrameBytes* frames[4] = {link.FrameBuffer.get(), link.FrameBuffer2.get(), link.FrameBuffer3.get(),
                                   link.FrameBuffer4.get()};
    // One block is appended for each of the four frames, even when its buffer is null, so a later
    // frame keeps its place in the image.
    for (const FrameBytes* f : frames) {
        ImageBlock& b = image_->AppendBlock();
        // Index 0 is left out on both sides and indexes 1 to ImageBlockSize - 1 are copied to the
        // same positions, so offsets in a block equal offsets in the frame.
        if (f)
            std::copy(f->begin() + 1, f->begin() + ImageBlockSize, b.begin() + 1);
    }
    return true;
}

// Decides whether the read may go on, and brings the register into line with the identification
// given on the command line. False comes only from a user who did not answer Yes to a mismatch.
bool DeviceOperations::checkCommandLineIdentificationForRead(CommunicationWindow& w, std::int32_t serial)
{
    const CommandLineOptions& o = ctx_.commandLine;
    setClipboardText(QString::number(serial));
    bool isNumber = false;
    // Text that is not a number yields 0 and isNumber false; both that and a plain 0 count as no
    // serial number given.
    const std::int32_t expected = o.CommandLineSerial.toInt(&isNumber);
    IdentRegister* reg = ctx_.identRegister;
    if (!reg) {
        logLine(QStringLiteral("ReadDeviceData: no identification register to check %1 against").arg(o.CommandLineIdentification));
        // Without a register there is nothing to compare, so the read is not held up.
        return true;
    }
    const QString t = reg->RegisterLookupSerial(serial, true);
    // An unknown device is entered without asking only if the command line gave no serial number.
    // For device 35010, not in the register, with "35000" and "A" on the command line, the
    // question shows "35000,A" against "35010,".
    if (t.isEmpty() && reg->RegisterLookupState == 1 && (!isNumber || expected == 0)) {
        reg->RegisterInsertIdentification(o.CommandLineIdentification, serial);
    } else if (t != o.CommandLineIdentification) {
        const QString text = lt(702) + QLatin1Char('\n') + lt(703) + QString::number(isNumber ? expected : 0) +
                             QLatin1Char(',') + o.CommandLineIdentification + QLatin1Char('\n') + lt(704) +
                             QString::number(serial) + QLatin1Char(',') + t + QLatin1Char('\n') + lt(705) +
                             QLatin1Char('\n') + lt(706);
        if (question(text) != mrYes) {
            w.LogLine(lt(707));
            return false;
        }
        reg->RegisterReplaceIdentification(o.CommandLineIdentification, serial);
    } else {
        w.LogLine(lt(659) + QLatin1Char(' ') + t);
    }
    return true;
}

// Unlike the check for a read, this one cannot stop the operation: a No leaves the register as it
// is and the reset continues.
void DeviceOperations::checkCommandLineIdentificationForReset(CommunicationWindow& w, std::int32_t serial)
{
    const CommandLineOptions& o = ctx_.commandLine;
    setClipboardText(QString::number(serial));
    IdentRegister* reg = ctx_.identRegister;
    if (!reg)
        return;
    const QString t = reg->RegisterLookupSerial(serial, true);
    // The state is tested besides the empty text, so an empty answer with any other state goes to
    // the comparison instead of adding an entry.
    if (t.isEmpty() && reg->RegisterLookupState == 1) {
        reg->RegisterInsertIdentification(o.CommandLineIdentification, serial);
    } else if (t != o.CommandLineIdentification) {
        const QString text = lt(656) + t + QLatin1Char('\n') + lt(657) + o.CommandLineIdentification +
                             QLatin1Char('\n') + lt(658);
        if (question(text) == mrYes)
            reg->RegisterReplaceIdentification(o.CommandLineIdentification, serial);
    } else {
        w.LogLine(lt(659) + QLatin1Char(' ') + t);
    }
}

void DeviceOperations::readDeviceData(CommunicationWindow& w)
{
    const CommandLineOptions& o = ctx_.commandLine;
    w.ClearLog();
    w.LogLine(lt(700));
    if (o.OptionReadFlag)
        w.LogLine(lt(641) + o.CommandLineIdentification + QStringLiteral(" | ") + o.CommandLineSerial);
    // Done before the connection, so the port is not held open while the user works in modal
    // windows.
    if (seams_.dstTable)
        ReadYearCheck(*seams_.dstTable);

    LinkSession session(ctx_);
    if (!connectionSteps(w, session))
        return;
    ovlcom1& link = session.link();
    const std::int32_t serial = link.DeviceSerial;
    // Placed before the image transfer, so a refused identification costs no transfer and leaves
    // image_ untouched.
    if (o.OptionReadFlag && !checkCommandLineIdentificationForRead(w, serial))
        return;
    if (!readImage(link))
        return;
    // Decoding needs the read-time corrections, and storing needs the data file and the index;
    // without one of them the operation ends here, with the image kept in image_.
    if (!ctx_.dataFile || !ctx_.indexStore || !seams_.dstTable) {
        logLine(QStringLiteral("ReadDeviceData: no data file to store the record in"));
        return;
    }

    DecodeRequest rq;
    rq.image = DeviceImage::of(*image_);
    rq.source = isDeviceRead;
    rq.store = true;
    rq.askForNote = true;
    rq.serial = serial;
    const DecodeOutcome outcome = DecodeDeviceImage(ctx_, *seams_.dstTable, rq);
    // The frame buffers can go now because image_ holds its own copy of their bytes.
    link.ReleaseImageBuffers();

    // The decoded values are taken from the shared current record, so its note and identification
    // are logged whether or not it was stored.
    const DataRecord& r = ctx_.dataFile->CurrentRecord;
    logRecordLines(w, r);
    if (outcome != DecodeOutcome::Stored) {
        // Text 699 has been shown; the log keeps it too.
        w.LogLine(lt(699));
        return;
    }
    IndexStore& index = *ctx_.indexStore;
    w.LogLine(lt(714) + QLatin1Char(' ') + index.CurrentDataFileName);
    platform::Table& table = index.indexTable();
    const bool found = table.isOpen() && table.findKey({IndexStore::IndexKeyOf(r)});
    w.LogLine(lt(715) + QLatin1Char(' ') + (found ? QString::number(table.intValue(QStringLiteral("Celkem"))) : QString()));
}

// Takes the same path as a data read but leaves the store request unset and has no year check or
// register check.
void DeviceOperations::visualiseDeviceData(CommunicationWindow& w)
{
    w.ClearLog();
    w.LogLine(lt(700));
    // The shown record is withdrawn first, because the decoding below changes the CurrentRecord
    // that an earlier visualisation may have handed out.
    if (seams_.setShownRecord)
        seams_.setShownRecord(nullptr);
    w.VisualisationDone = 1;

    LinkSession session(ctx_);
    if (!connectionSteps(w, session))
        return;
    ovlcom1& link = session.link();
    if (!readImage(link) || !ctx_.dataFile || !seams_.dstTable)
        return;
    DecodeRequest rq;
    rq.image = DeviceImage::of(*image_);
    rq.source = isVisualisation;
    rq.serial = link.DeviceSerial;
    DecodeDeviceImage(ctx_, *seams_.dstTable, rq);
    link.ReleaseImageBuffers();

    DataRecord& r = ctx_.dataFile->CurrentRecord;
    logRecordLines(w, r);
    w.LogLine(lt(716) + QLatin1Char(' '));
    // Both receivers get a pointer to the data file's CurrentRecord, not a copy, so its contents
    // change with the next decoding.
    if (seams_.setShownRecord)
        seams_.setShownRecord(&r);
    if (seams_.setTableRecord)
        seams_.setTableRecord(&r);
}

// Collects the user's input first, then connects and writes the primary current, clock and diagram
// date. The reset command comes last, so a failure in one of those three steps leaves the
// measuring period in the device as it was.
void DeviceOperations::resetDevice(CommunicationWindow& w)
{
    const CommandLineOptions& o = ctx_.commandLine;
    w.ClearLog();
    w.LogLine(lt(640));
    if (o.OptionResetFlag)
        w.LogLine(lt(641) + o.CommandLineIdentification + QStringLiteral(" | ") + o.CommandLineSerial);

    DeviceEntryWindow* entry = seams_.entryWindow;
    if (entry)
        entry->ShowClockPageModal();
    w.LogLine(entry && entry->ClockSetFlag() ? lt(642) : lt(643));
    if (seams_.dstTable)
        ResetYearCheck(*seams_.dstTable);
    if (entry)
        entry->ShowPrimaryPageModal();
    // Read only after the primary page has closed, when the user's choice is final. Without an
    // entry window the present primary current is kept.
    const bool newPrimary = entry && entry->NewPrimaryRequested();
    const int primary = entry ? entry->NewPrimaryCurrent() : 0;
    if (newPrimary)
        w.LogLine(lt(654) + QLatin1Char(' ') + QString::number(primary) + QStringLiteral(" A."));
    else
        w.LogLine(lt(655));

    LinkSession session(ctx_);
    if (!connectionSteps(w, session))
        return;
    ovlcom1& link = session.link();
    const std::int32_t serial = link.DeviceSerial;
    if (o.OptionResetFlag)
        checkCommandLineIdentificationForReset(w, serial);

    QString line;
    // Either branch leaves its outcome in LastResult, so the single test below covers writing a
    // new value and reading the old one.
    if (newPrimary)
        line = link.WritePrimaryCurrent(primary);
    else if (link.ReadPrimaryCurrent())
        line = lt(660) + QLatin1Char(' ') + QString::number(link.DevicePrimaryCurrent) + QStringLiteral(" [A]");
    else
        line = lt(661);
    w.LogLine(line);
    if (link.LastResult != 0) {
        w.LogLine(lt(662));
        return;
    }
    w.LogLine(PcTimeLine(lt(663)));
    if (!seams_.timeTable) {
        logLine(QStringLiteral("ResetDevice: no time table; the device clock is not set"));
        w.LogLine(lt(662));
        return;
    }
    // The PC time was logged just before this command, so the two log lines can be compared.
    w.LogLine(link.SetClock(ClockForAmmeterReset, *seams_.timeTable));
    if (link.LastResult != 0) {
        w.LogLine(lt(662));
        return;
    }
    w.LogLine(link.WriteDiagramDate(*seams_.timeTable));
    if (link.LastResult != 0) {
        w.LogLine(lt(662));
        return;
    }
    if (HasLcdStepping(serial)) {
        const int answer = ShowMessageBox(lt(664), mkInformation, mbYesNo);
        // Yes sends 0 and No sends 1. The reply is logged and the reset follows.
        w.LogLine(link.SetLcdStepping(answer == mrYes ? 0 : 1));
    }
    w.LogLine(link.SendReset());
    if (link.LastResult != 0)
        w.LogLine(lt(662));
}

void DeviceOperations::readDeviceParameters(CommunicationWindow& w)
{
    w.ClearLog();
    w.LogLine(lt(625));
    LinkSession session(ctx_);
    if (!connectionSteps(w, session))
        return;
    ovlcom1& link = session.link();
    w.LogLine(link.ReadParameterWords());
    w.LogLine(lt(632));
    // PC time and device clock are logged next to each other, so a difference between them can be
    // read off directly.
    w.LogLine(PcTimeLine(lt(635)));
    w.LogLine(lt(636) + QLatin1Char(' ') + link.ReadClock());
    w.LogLine(lt(637) + QLatin1Char(' ') + link.ReadDiagramDate());
}

void DeviceOperations::setDeviceLcdStepping(CommunicationWindow& w)
{
    w.ClearLog();
    w.LogLine(lt(665));
    LinkSession session(ctx_);
    if (!connectionSteps(w, session))
        return;
    ovlcom1& link = session.link();
    // The serial number is known only once connected, so this test cannot come before the link is
    // opened.
    if (!HasLcdStepping(link.DeviceSerial)) {
        ShowMessageBox(lt(1447), mkInformation, mbOK);
        return;
    }
    // A reply of exactly one blank leads to text 667 or 669 alone. Any other reply is logged
    // itself, followed by 666 or 668.
    const QString blank = QStringLiteral(" ");
    if (ShowMessageBox(lt(664), mkInformation, mbYesNo) == mrYes) {
        const QString t = link.SetLcdStepping(0);
        if (t == blank) {
            w.LogLine(lt(667));
        } else {
            w.LogLine(t);
            w.LogLine(lt(666));
        }
    } else {
        const QString t = link.SetLcdStepping(1);
        if (t == blank) {
            w.LogLine(lt(669));
        } else {
            w.LogLine(t);
            w.LogLine(lt(668));
        }
    }
}

void DeviceOperations::startControlMeasurement(CommunicationWindow& w)
{
    w.ClearLog();
    LinkSession session(ctx_);
    if (!connectionSteps(w, session))
        return;
    ovlcom1& link = session.link();
    // Returning here lets the session end the link, as keep() has not been called and no
    // measurement is marked.
    if (!link.ReadPrimaryCurrent())
        return;
    w.SetPollTimerEnabled(true);
    w.LogLine(lt(670) + QLatin1Char(' ') + QString::number(link.DevicePrimaryCurrent) + QStringLiteral(" [A]"));
    w.LogLine(lt(671));
    // The port stays open: the timer polls on it until the window's "Konec".
    session.keep();
    // From here on the link's end is up to EndControlMeasurement or the destructor, and both
    // depend on this flag to know about it.
    measuring_ = true;
    measuringWindow_ = &w;
}

void DeviceOperations::ControlMeasurementTick(CommunicationWindow& w)
{
    // Off during the exchange, so a slow answer cannot lead to a second tick on the same link. It
    // goes on again only after a successful poll.
    w.SetPollTimerEnabled(false);
    if (!measuring_ || !SerialLinkObject || running_)
        return;
    ovlcom1& link = *SerialLinkObject;
    w.LogLine(link.ControlMeasurement());
    SendSingleByte(AnswerAccepted);
    // After a failure the timer stays off but measuring_ stays set, so the port remains held until
    // the measurement is ended.
    if (link.LastResult != 0) {
        w.LogLine(lt(672));
        return;
    }
    w.SetPollTimerEnabled(true);
}
