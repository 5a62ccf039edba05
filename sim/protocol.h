#pragma once
// The wire format the OXA devices speak, seen from the device's side. A frame is
// [L][L bytes][sum]: the sum byte makes all L+2 bytes add up to 0 modulo 256. Lone
// bytes: "O" accepted (from the PC: acknowledgement, or "send the next frame"), "R"
// repeat, "E" error.
#include <cstdint>
#include <string>
#include <vector>

namespace oxasim {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t Ack = 0x4F;    // "O"
constexpr std::uint8_t Repeat = 0x52; // "R"
constexpr std::uint8_t Error = 0x45;  // "E"

// Image and reader frames carry 128 data bytes: 130 bytes on the wire.
constexpr int ImageFrameLength = 128;
constexpr int ImageFrameBytes = ImageFrameLength + 2;

// The byte that makes the n bytes add up to 0 modulo 256.
std::uint8_t sumByte(const std::uint8_t* bytes, std::size_t n);
// [L = data.size()][data][sum]. data must hold at most 255 bytes.
Bytes makeFrame(const Bytes& data);
// True when frame is [L][L bytes][sum] with a good sum.
bool frameIsGood(const Bytes& frame);

std::uint8_t toBcd(int value);  // 0..99
int fromBcd(std::uint8_t byte); // (high nibble) * 10 + low nibble

// "01 06 F9"
std::string hex(const Bytes& bytes);

} // namespace oxasim
