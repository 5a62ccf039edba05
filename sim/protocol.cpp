/*
 * Builds and checks the frames of the wire format and converts bytes to BCD and hex text;
 * makeFrame and frameIsGood both rest on sumByte.
 */
#include "sim/protocol.h"

#include <cstdio>

namespace oxasim {

std::uint8_t sumByte(const std::uint8_t* bytes, std::size_t n)
{
    std::uint8_t s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s = std::uint8_t(s + bytes[i]);
    // For 01 06 the sum is 07, and its negative modulo 256 is F9.
    return std::uint8_t(-s);
}

Bytes makeFrame(const Bytes& data)
{
    Bytes f;
    f.reserve(data.size() + 2);
    f.push_back(std::uint8_t(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(sumByte(f.data(), f.size()));
    return f;
}

bool frameIsGood(const Bytes& frame)
{
    // Checked first, so that a wrong length is refused whatever the bytes add up to.
    if (frame.size() < 2 || frame.size() != std::size_t(frame[0]) + 2)
        return false;
    return sumByte(frame.data(), frame.size()) == 0;
}

std::uint8_t toBcd(int value) { return std::uint8_t(((value / 10) % 10) << 4 | (value % 10)); }

int fromBcd(std::uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

std::string hex(const Bytes& bytes)
{
    std::string s;
    s.reserve(bytes.size() * 3);
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        s += buf;
    }
    return s;
}

} // namespace oxasim
