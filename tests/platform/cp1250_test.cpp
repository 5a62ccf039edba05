/*
 * Compares the code page conversions for cp1250 and cp852 with the system's iconv, one byte at a
 * time, and then checks Czech and Croatian letters, round trips and characters that do not fit.
 * The little-endian form of UTF-16 is named outright so that iconv writes no byte order mark
 * before the character.
 */
#include "platform/cp1250.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The system's converter is the reference for every defined byte.
TEST(Cp1250, EveryDefinedByteMatchesTheSystemConverter)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    ASSERT_NE(cd, (iconv_t)-1);
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char16_t out[2] = {0, 0};
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof(out);
        // Clears what a failed conversion may have left in the converter, so each byte starts
        // afresh.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
            continue; // undefined in the code page
        ++defined;
        EXPECT_EQ(platform::cp1250ToUnicode(static_cast<std::uint8_t>(b)), out[0]) << "byte " << b;
    }
    iconv_close(cd);
    // Guards against a converter that refuses nearly everything, which would leave the loop with
    // little to compare.
    EXPECT_GE(defined, 251);
}

TEST(Cp1250, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    bool lossless = false;
    // Bytes that the code page leaves undefined are included, so each must decode to a character
    // of its own that leads back to it.
    EXPECT_EQ(platform::toCp1250(platform::fromCp1250(all), &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Cp1250, CzechAndCroatianLetters)
{
    const QString text = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy; čćđšž ČĆĐŠŽ");
    EXPECT_TRUE(platform::fitsCp1250(text));
    EXPECT_EQ(platform::fromCp1250(platform::toCp1250(text)), text);
    EXPECT_EQ(platform::toCp1250(QStringLiteral("ć")), QByteArray("\xE6"));
    EXPECT_EQ(platform::toCp1250(QStringLiteral("Đ")), QByteArray("\xD0"));
}

TEST(Cp1250, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    bool lossless = true;
    // The euro sign has a byte, 80; the other two characters have none, and each becomes one
    // question mark.
    EXPECT_EQ(platform::toCp1250(QStringLiteral("a€ж中"), &lossless), QByteArray("a\x80??"));
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(platform::fitsCp1250(QStringLiteral("ж")));
}

} // namespace

#include "platform/cp852.h"

namespace {

TEST(Cp852, EveryByteMatchesTheSystemConverter)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP852");
    ASSERT_NE(cd, (iconv_t)-1);
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char16_t out[2] = {0, 0};
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof(out);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // cp852 defines all 256 bytes, so a refusal is a failure here and not a byte to skip.
        ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1)) << b;
        EXPECT_EQ(platform::cp852ToUnicode(static_cast<std::uint8_t>(b)), out[0]) << "byte " << b;
    }
    iconv_close(cd);
    EXPECT_EQ(platform::fromCp852(QByteArray("\xAC\x9F\xA7\x85\xE7", 5)), QStringLiteral("Ččžůš"));
}

} // namespace
