/*
 * Turns command frames into changes of a DeviceState and into responses. In a frame, f[0] is L,
 * f[1] the command number, and the parameters start at f[2]; handlers that use parameters check L
 * first and refuse without touching the state. What must outlast a command is kept in the
 * DeviceState, so the handlers themselves hold nothing between calls. defaultHandlers ties them to
 * their numbers.
 */
#include "sim/commands.h"

namespace oxasim {

namespace {

Response accepted() { return Response{Ack, {}, 0}; }
Response refused() { return Response{Error, {}, 0}; }
Response data(Bytes payload) { return Response{Ack, {makeFrame(payload)}, 0}; }

// The frame's L, or -1 when it is shorter than `least`.
bool hasLength(const Bytes& frame, int least) { return frame.size() >= 2 && frame[0] >= least; }

// 94 gives 2094 and 95 gives 1995.
int twoDigitYear(int yy) { return yy < 95 ? 2000 + yy : 1900 + yy; }

Response setTime(DeviceState& s, const Bytes& f)
{
    // L counts the command and its parameters, not itself or the sum, so four parameters need 5.
    // Only the L byte is tested; the frame must really hold that many bytes.
    if (!hasLength(f, 5))
        return refused();
    // Seconds arrive doubled on a base of 136: 196 gives 30, the top value 255 gives 59, and
    // anything below the base gives 0.
    const int seconds = f[2] < 136 ? 0 : (f[2] - 136) / 2;
    s.setTime(fromBcd(f[4]), fromBcd(f[3]), seconds, f[5]);
    return accepted();
}

Response setDate(DeviceState& s, const Bytes& f)
{
    if (!hasLength(f, 5))
        return refused();
    s.setDate(fromBcd(f[2]), fromBcd(f[3]), twoDigitYear(fromBcd(f[4])), f[5]);
    return accepted();
}

Response writeMemory(DeviceState& s, const Bytes& f)
{
    if (!hasLength(f, 3))
        return refused();
    // The high byte comes first: 0x20, 0x46 address 0x2046.
    const std::uint16_t address = std::uint16_t(f[2] << 8 | f[3]);
    // The data ends before the sum byte. With L = 3 it is empty, and the command is accepted
    // without writing.
    s.writeMemory(address, Bytes(f.begin() + 4, f.end() - 1));
    return accepted();
}

Response readMemory(DeviceState& s, const Bytes& f)
{
    if (!hasLength(f, 3))
        return refused();
    return data(s.readMemory(std::uint16_t(f[2] << 8 | f[3]), s.memoryReadLength));
}

Response readClock(DeviceState& s, const Bytes&)
{
    const ClockReading c = s.clockNow();
    return data({toBcd(c.second), toBcd(c.minute), toBcd(c.hour), c.flags, toBcd(c.day), toBcd(c.month), toBcd(c.year % 100)});
}

Response identify(DeviceState& s, const Bytes&) { return data(s.identity.answerData()); }

Response readImage(DeviceState& s, const Bytes&)
{
    // The image is already framed, so it bypasses data(), which would frame it a second time.
    Response r = accepted();
    r.frames.assign(s.image.begin(), s.image.end());
    return r;
}

Response reset(DeviceState& s, const Bytes&)
{
    ++s.resets;
    return accepted();
}

Response controlMeasurement(DeviceState& s, const Bytes&)
{
    if (s.controlValues.empty())
        return refused();
    // Past the last triple the index stays there while controlNext goes on counting. The empty
    // case must be refused first, since size() - 1 would wrap.
    const std::size_t i = std::min(s.controlNext, s.controlValues.size() - 1);
    ++s.controlNext;
    const auto& v = s.controlValues[i];
    return data({v[0], v[1], v[2]});
}

Response displayStepping(DeviceState& s, const Bytes& f)
{
    if (!hasLength(f, 2))
        return refused();
    s.lcdStepping = f[2];
    return accepted();
}

Response selectReaderBlock(DeviceState& s, const Bytes& f)
{
    if (!hasLength(f, 2) || (f[2] != 1 && f[2] != 2))
        return refused();
    Response r = accepted();
    r.frames = s.readerBlock(f[2]);
    return r;
}

Response eraseReader(DeviceState& s, const Bytes&)
{
    // The answer starts out unset, so an eraseAnswer of 0 means silence. The records are erased
    // all the same, and at once: the delay is only reported in the response.
    Response r;
    if (s.eraseAnswer != 0)
        r.answer = s.eraseAnswer;
    r.delayMs = s.eraseDelayMs;
    s.eraseReader();
    return r;
}

} // namespace

// Each call builds a new table, the same for ammeters and readers; DeviceState::unsupported is not
// consulted here.
std::map<std::uint8_t, Handler> defaultHandlers()
{
    return {
        {CmdSetTime, setTime},
        {CmdSetDate, setDate},
        {CmdWriteMemory, writeMemory},
        {CmdReadMemory, readMemory},
        {CmdReadClock, readClock},
        {CmdIdentify, identify},
        {CmdReadImage, readImage},
        {CmdReset, reset},
        {CmdControlMeasurement, controlMeasurement},
        {CmdDisplayStepping, displayStepping},
        {CmdSelectReaderBlock, selectReaderBlock},
        {CmdEraseReader, eraseReader},
    };
}

} // namespace oxasim
