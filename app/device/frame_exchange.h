#pragma once
// One framed exchange with a device over an open port: the frame (or a lone
// acknowledgement) goes out, the answer byte comes back, then the data frame when one is
// expected; sums are checked and the exchange is repeated a bounded number of times.
//
// A frame, sent or received: [L][L bytes: command or data][sum], where the sum byte makes
// all L+2 bytes add up to 0 modulo 256. Frame buffers hold 200 bytes, so L is at most 198.
// Single answer bytes: "O" accepted, "R" repeat, "E" error; the PC acknowledges a data
// frame with a lone "O".
#include <array>
#include <cstdint>

constexpr int FrameBufferSize = 200;
constexpr int MaxFrameLength = FrameBufferSize - 2;
using FrameBytes = std::array<std::uint8_t, FrameBufferSize>;

constexpr std::uint8_t AnswerAccepted = 0x4F; // "O"
constexpr std::uint8_t AnswerRepeat = 0x52;   // "R"
constexpr std::uint8_t AnswerError = 0x45;    // "E"

// What an exchange sends and then expects.
enum ExchangeKind : int {
    FrameWithData = 1,      // the frame; an answer byte "O", then a data frame
    FrameWithAnswer = 2,    // the frame; one answer byte
    SendOnly = 3,           // the frame; nothing
    FrameAnyAnswer = 4,     // the frame; one byte of any value
    AckNextFrame = 5,       // a lone "O"; the device's next data frame
    FrameWithDataSlow = 15, // as FrameWithData, with longer time-outs
};

// Results of ExchangeFrame. Above 0: the comm error word found after a write or while a
// frame body was read.
enum ExchangeResult : std::int16_t {
    ExchangeOk = 0,
    ExchangeWriteNotConfirmed = -1, // the write did not leave the queue in time
    ExchangeNoAnswer = -2,          // no answer byte within the answer time-out
    ExchangeThirdRepeat = -3,       // the third "R"
    ExchangeSecondError = -4,       // the second "E"
    ExchangeNoLengthByte = -5,      // no length byte within the length-byte time-out
    ExchangeBodyIncomplete = -6,    // the frame body was not complete in time
    ExchangeTooManyCycles = -7,     // a fifth cycle would be needed
};

// The answer time-out in milliseconds, set by every exchange at its start.
extern std::int32_t AnswerTimeout;

// Runs one exchange on the open port PortId. On entry the first L+1 bytes of frame hold
// the frame without its sum byte (ignored for AckNextFrame). On return frame holds the
// 200 bytes received: the data frame for FrameWithData(Slow) and AckNextFrame, the answer
// byte and a 0 for FrameWithAnswer and FrameAnyAnswer, two 0 bytes for SendOnly; after
// ExchangeNoAnswer it still holds the frame sent, with its sum byte. Bytes beyond what
// was received are 0. Blocks the calling thread for the length of the exchange. When
// writes is given it receives how many times the frame (or the lone "O") was written: above
// 1 the exchange asked again, which for AckNextFrame a device cannot tell from an
// acknowledgement of the frame it sent.
std::int16_t ExchangeFrame(std::int16_t& PortId, FrameBytes& frame, int kind, int* writes = nullptr);

// Writes the sum byte at position L+1 (nothing for an L above 198).
void AppendFrameChecksum(FrameBytes& buffer);

// The comm error word of the port (reading it clears it), as a signed number.
std::int16_t ReadCommError(std::int16_t& PortId);

void SetAnswerTimeout(std::int32_t milliseconds);

// The decimal digits of value (its last four), one per nibble, the most significant
// first: 1997 gives 0x1997, 56 gives 0x56.
std::uint16_t IntToBcd(std::uint16_t value);
// The inverse: the four nibbles, most significant first, read as decimal digits.
std::uint16_t BcdToInt(std::uint16_t value);
