#pragma once
// Memory images for the decoding tests, written byte by byte at the positions the devices
// use, and packed date-times to compare with.
#include "device/device_image.h"
#include "support/packed_time.h"

#include <array>
#include <cstdint>
#include <random>

namespace imagetest {

using testsupport::packed;

inline DateTimeParts parts(PackedDateTime p)
{
    DateTimeParts d{};
    MUNPACKTIME(p, &d);
    return d;
}

inline std::uint8_t bcd(int v) { return std::uint8_t((v / 10) * 16 + v % 10); }

struct ImageBuilder {
    std::array<ImageBlock, 4> blocks{};
    int offset = 0; // of block 1

    ImageBuilder() { for (auto& b : blocks) b.fill(0); }

    // Byte n of block b (1..4); for block 1 the image byte n (the offset added).
    ImageBuilder& set(int b, int n, std::uint8_t v)
    {
        blocks[std::size_t(b - 1)][std::size_t(n + (b == 1 ? offset : 0))] = v;
        return *this;
    }
    ImageBuilder& set24(int b, int n, std::uint32_t v)
    {
        set(b, n, std::uint8_t(v));
        set(b, n + 1, std::uint8_t(v >> 8));
        return set(b, n + 2, std::uint8_t(v >> 16));
    }
    // Minutes, hours, day, month, two-digit year in BCD from byte n.
    ImageBuilder& bcdTime(int b, int n, int minute, int hour, int day, int month, int year2)
    {
        set(b, n, bcd(minute));
        set(b, n + 1, bcd(hour));
        set(b, n + 2, bcd(day));
        set(b, n + 3, bcd(month));
        return set(b, n + 4, bcd(year2));
    }
    // PeriodEnd in image bytes 1..7.
    ImageBuilder& periodEnd(int year2, int month, int day, int hour, int minute, int second, std::uint8_t flags = 0)
    {
        set(1, 1, std::uint8_t(136 + 2 * second));
        set(1, 2, bcd(minute));
        set(1, 3, bcd(hour));
        set(1, 4, flags);
        set(1, 5, bcd(day));
        set(1, 6, bcd(month));
        return set(1, 7, bcd(year2));
    }
    // PeriodStart in its bit fields of image bytes 81, 82, 83, 88.
    ImageBuilder& periodStart(int year2, int month, int day, int hour, int minute)
    {
        set(1, 81, std::uint8_t(minute * 4 + hour / 8));
        set(1, 82, std::uint8_t((hour % 8) * 32 + day));
        set(1, 83, std::uint8_t(month * 16 + year2 % 10));
        return set(1, 88, std::uint8_t((year2 / 10) * 16));
    }
    ImageBuilder& fill(std::uint8_t v)
    {
        for (auto& b : blocks)
            b.fill(v);
        return *this;
    }

    DeviceImage image() const
    {
        DeviceImage i;
        for (int k = 0; k < 4; ++k)
            i.block[k] = &blocks[std::size_t(k)];
        return i;
    }
};

// An image whose every byte has a value of its own (from the seed), with real summer
// dates in the date fields: a period from 2 June to `day` July 2025, so that a byte taken
// from a wrong place shows.
inline ImageBuilder busyImage(unsigned seed = 1234, int day = 14)
{
    ImageBuilder b;
    std::mt19937 random(seed);
    for (auto& block : b.blocks)
        for (std::size_t i = 1; i < block.size(); ++i)
            block[i] = std::uint8_t(random());
    b.periodEnd(25, 7, day, 10, 15, 30, 0x05);
    b.periodStart(25, 6, 2, 13, 45);
    b.set(1, 92, bcd(10)).set(1, 93, bcd(7)).set(1, 94, bcd(25));
    b.set(1, 37, 0x00).set(1, 38, 0x10).set(1, 39, 0x02).set(1, 40, 0x50);
    b.bcdTime(3, 2, 30, 12, 20, 6, 25).bcdTime(3, 8, 5, 1, 21, 6, 25).bcdTime(3, 14, 59, 23, 24, 6, 25);
    b.bcdTime(4, 102, 45, 18, 3, 7, 25);
    return b;
}

// The 24-bit value at byte n of a block.
inline std::uint32_t u24(const ImageBlock& b, int n) { return b[n] | (b[n + 1] << 8) | (b[n + 2] << 16); }

} // namespace imagetest

#include <QString>
#include <QStringList>
#include <ostream>

// Readable texts in the failure messages of these tests.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("] [")).toStdString() << ']'; }
