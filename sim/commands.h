#pragma once
// The command set of the simulated devices: one handler per command number, each taking
// the device state and the command frame received ([L][command][parameters][sum]) and
// giving the response. The table is open: a simulator's handlers can be replaced or
// added one by one (Simulator::setHandler).
#include "sim/device_state.h"

#include <functional>
#include <map>
#include <optional>

namespace oxasim {

struct Response {
    // The answer byte ("O", "E", ...); nothing: no answer at all.
    std::optional<std::uint8_t> answer;
    // Data frames: the first follows the answer byte, each further one follows a lone
    // "O" from the program.
    std::vector<Bytes> frames;
    // Milliseconds the device works before it answers.
    int delayMs = 0;
};

using Handler = std::function<Response(DeviceState& state, const Bytes& frame)>;

// Commands numbers.
enum Command : std::uint8_t {
    CmdSetTime = 1,
    CmdSetDate = 2,
    CmdWriteMemory = 3,
    CmdReadMemory = 4,
    CmdReadClock = 5,
    CmdIdentify = 6,
    CmdReadImage = 7,
    CmdReset = 8,
    CmdControlMeasurement = 9,
    CmdDisplayStepping = 10,
    CmdSelectReaderBlock = 11,
    CmdEraseReader = 13,
};

// 1 set time, 2 set date, 3 write memory, 4 read memory, 5 read clock, 6 identify,
// 7 memory image (four frames), 8 reset, 9 control measurement, 10 display stepping,
// 11 reader block (1: directory and records, 2: directory), 13 erase the reader.
std::map<std::uint8_t, Handler> defaultHandlers();

} // namespace oxasim
