#pragma once
// Faults the simulator injects on request. A fault spoils the device's responses: a
// response step is the answer to a command frame (step 1: the answer byte and the first
// data frame) or, in a transfer of several frames (memory image, reader blocks), the
// k-th data frame sent after a lone "O" (step k).
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace oxasim {

struct Fault {
    enum Kind {
        Silence,     // no answer at all
        AnswerByte,  // the byte `byte` instead of the answer; the command is not carried out
        WrongSum,    // the data frame with a wrong sum byte
        ShortFrame,  // only the first `count` bytes of the data frame
        LateAnswer,  // the answer byte after `delayMs`
        LateLength,  // the answer byte at once, the length byte after `delayMs`
        LateBody,    // answer and length byte at once, the rest after `delayMs`
        LengthByte,  // the data frame with the length byte `byte` and as many bytes after it
        HangUp,      // the first `count` bytes of the response, then the line goes dead
        IgnoreWrite, // a memory write is answered "O" but not stored
    };
    static constexpr int AnyCommand = -1;
    static constexpr int Forever = -1;
    static constexpr int LastStep = INT_MAX;

    Kind kind = Silence;
    int command = AnyCommand; // the command number it applies to
    int firstStep = 1;        // the response steps it applies to
    int lastStep = LastStep;
    int times = 1;            // responses it spoils; Forever for every one
    std::uint8_t byte = 0;
    int count = 0;
    int delayMs = 0;
    int address = -1;         // IgnoreWrite: the address written (-1 any)

    bool appliesTo(int commandNumber, int step) const
    {
        return times != 0 && (command == AnyCommand || command == commandNumber) && step >= firstStep && step <= lastStep;
    }
};

// Reads a fault from its text form, as the program's --fault option takes it:
//   KIND[=VALUE][,cmd=N][,times=N|forever][,step=N][,from-step=N]
// with KIND one of: silence; answer=R|E|O|<char>|0xNN; sum; short=BYTES;
// late-answer=MS; late-length=MS; late-body=MS; length=L; hangup=BYTES;
// ignore-write[=ADDRESS]; stop-after=K (silence from step K+1 on, for ever).
// Nothing (and *error set) for a text it cannot read.
std::optional<Fault> parseFault(const std::string& text, std::string* error = nullptr);

std::string describeFault(const Fault& fault);

} // namespace oxasim
