// Record places of the simulated reader from their text form (oxa-sim's --place and
// --map) and from files.
#include "sim/protocol.h"
#include "sim/reader_places.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace oxasim;

namespace {

TEST(ReaderPlacesTest, PlacesFromText)
{
    const auto place = parseReaderPlace("4321");
    ASSERT_TRUE(place);
    const Bytes& f = place->frames[0];
    ASSERT_EQ(f.size(), std::size_t(ImageFrameBytes));
    EXPECT_TRUE(frameIsGood(f));
    // The serial number fills frame bytes 10 to 16, right-aligned: "4321" has four digits, so
    // three 0xFF bytes come first.
    EXPECT_EQ(Bytes(f.begin() + 10, f.begin() + 17), (Bytes{0xFF, 0xFF, 0xFF, '4', '3', '2', '1'}));
    EXPECT_EQ(f[32], 0);
    EXPECT_EQ(place->frames[1], sampleImage(4321)[1]);

    const auto skipped = parseReaderPlace("4321,skip=1");
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->frames[0][32], 1);
    // The skip value changes a byte inside the frame, so the sum has to be made after it; a sum
    // from before would fail here.
    EXPECT_TRUE(frameIsGood(skipped->frames[0]));

    const auto raw = parseReaderPlace("0,serial-bytes=FFFF31413233FF");
    ASSERT_TRUE(raw);
    // serial-bytes takes the seven bytes as 14 hex digits and stores them unchanged: 31 41 32 33
    // becomes '1', 'A', '2', '3', with 0xFF allowed on either side.
    EXPECT_EQ(Bytes(raw->frames[0].begin() + 10, raw->frames[0].begin() + 17), (Bytes{0xFF, 0xFF, '1', 'A', '2', '3', 0xFF}));
    EXPECT_TRUE(frameIsGood(raw->frames[0]));

    const auto empty = parseReaderPlace("empty");
    ASSERT_TRUE(empty);
    // Byte 16 is where the last digit of a serial number would be, so 0xFF there means that no
    // number is stored.
    EXPECT_EQ(empty->frames[0][16], 0xFF);

    // Eight digits do not fit the seven serial bytes, 300 does not fit one byte, and
    // serial-bytes=FF gives one byte instead of seven.
    for (const char* bad : {"", "x", "12345678", "4321,skip=300", "4321,serial-bytes=FF", "4321,colour=red",
                            "4321,image=/nonexistent/image"}) {
        std::string error;
        EXPECT_FALSE(parseReaderPlace(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ReaderPlacesTest, AnImageFromAFile)
{
    char name[] = "/tmp/oxa-image-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        std::ofstream out(name, std::ios::binary);
        // A period of 251 does not divide the block length of 128, so the blocks differ and a
        // wrong offset shows: file byte 0 is 0, byte 128 is 128.
        for (int i = 0; i < 512; ++i)
            out.put(char(i % 251));
    }
    const auto place = parseReaderPlace(std::string("777,image=") + name);
    ASSERT_TRUE(place);
    // Image byte n of block 1 follows the header at frame byte 32 + n; blocks 2-4 whole.
    EXPECT_EQ(place->frames[0][33], 0);
    // File byte 0 is at frame byte 33, so frame byte 128 holds file byte 128 - 33 = 95.
    EXPECT_EQ(place->frames[0][128], 95);
    EXPECT_EQ(place->frames[1][1], 128 % 251);
    // Block 4 starts with file byte 384 at frame byte 1, so its byte 128 is file byte 384 + 127 =
    // 511, written as 9.
    EXPECT_EQ(place->frames[3][128], 511 % 251);
    EXPECT_TRUE(frameIsGood(place->frames[3]));
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out << "short";
    }
    // Five bytes are not a whole image; the file is refused, not padded.
    EXPECT_FALSE(parseReaderPlace(std::string("777,image=") + name));
    std::remove(name);
}

TEST(ReaderPlacesTest, AllocationMapsFromHex)
{
    const auto map = parseAllocationMap("0000C0");
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)[0], 0x00);
    EXPECT_EQ((*map)[2], 0xC0);
    // Three bytes were given; the rest of the 16 are filled with 0xFF.
    EXPECT_EQ((*map)[3], 0xFF);
    EXPECT_EQ((*map)[15], 0xFF);
    EXPECT_FALSE(parseAllocationMap(""));
    EXPECT_FALSE(parseAllocationMap("0"));
    EXPECT_FALSE(parseAllocationMap("zz"));
    // 34 digits make 17 bytes, one more than the map holds.
    EXPECT_FALSE(parseAllocationMap(std::string(34, '0')));
}

} // namespace
