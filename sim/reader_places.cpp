/*
 * Builds record places, memory images and allocation maps for the simulated reader from option
 * texts and files. parseReaderPlace collects the parts of a place first and builds the record at
 * the end, from a file's image or a sample one. Errors go through fail(), which fills the caller's
 * message if there is one; the parser then returns nothing, so a half-read place is not handed
 * out.
 */
#include "sim/reader_places.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace oxasim {

namespace {

bool fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Pairs of hex digits into bytes; false for an odd count or another character.
bool hexBytes(const std::string& text, Bytes& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::string pair = text.substr(i, 2);
        char* end = nullptr;
        const long v = std::strtol(pair.c_str(), &end, 16);
        // strtol by itself would take "-1" or " 1" as a number, so signs and spaces are refused
        // separately.
        if (*end != '\0' || pair.find_first_of("+- ") != std::string::npos)
            return false;
        out.push_back(std::uint8_t(v));
    }
    return true;
}

// A leading 0 means octal here: "010" gives 8. out is overwritten even when the text is refused.
bool number(const std::string& text, long lo, long hi, long& out)
{
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0' && out >= lo && out <= hi;
}

} // namespace

ReaderRecord readerRecordWithSerialBytes(const std::array<std::uint8_t, 7>& serialBytes, const std::array<Bytes, 4>& image,
                                         std::uint8_t skipByte)
{
    // The serial 0 only fills the space; the seven bytes are then written over it as they are,
    // digits or not.
    ReaderRecord r = readerRecord(0, image, skipByte);
    Bytes& f = r.frames[0];
    for (std::size_t i = 0; i < serialBytes.size(); ++i)
        f[10 + i] = serialBytes[i];
    // The header bytes have changed, so the sum is worked out again over everything but the old
    // sum byte; otherwise the frame would arrive damaged.
    f.back() = sumByte(f.data(), f.size() - 1);
    return r;
}

std::optional<std::array<Bytes, 4>> imageFromFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot read the image file " + path);
        return std::nullopt;
    }
    const Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.size() != 4 * ImageFrameLength) {
        fail(error, "the image file " + path + " must hold 512 bytes");
        return std::nullopt;
    }
    std::array<Bytes, 4> frames;
    // Block b starts at byte b * 128 of the file: b = 1 takes offsets 128 to 255.
    for (std::size_t b = 0; b < 4; ++b)
        frames[b] = imageFrame(Bytes(all.begin() + long(b * ImageFrameLength), all.begin() + long((b + 1) * ImageFrameLength)));
    return frames;
}

std::optional<ReaderRecord> parseReaderPlace(const std::string& text, std::string* error)
{
    if (text == "empty")
        return emptyReaderRecord();
    std::stringstream parts(text);
    std::string item;
    std::getline(parts, item, ',');
    long serial = 0;
    if (!number(item, 0, 9999999, serial)) {
        fail(error, "a place is \"empty\" or starts with a serial number 0..9999999: " + text);
        return std::nullopt;
    }
    long skip = 0;
    std::optional<std::array<Bytes, 4>> image;
    std::optional<std::array<std::uint8_t, 7>> serialBytes;
    // The parts may come in any order, and a repeated one replaces the earlier value.
    while (std::getline(parts, item, ',')) {
        const auto eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        if (key == "skip") {
            if (!number(value, 0, 255, skip)) {
                fail(error, "skip= takes a byte: " + text);
                return std::nullopt;
            }
        } else if (key == "image") {
            image = imageFromFile(value, error);
            if (!image)
                return std::nullopt;
        } else if (key == "serial-bytes") {
            Bytes b;
            if (!hexBytes(value, b) || b.size() != 7) {
                fail(error, "serial-bytes= takes 14 hex digits: " + text);
                return std::nullopt;
            }
            std::array<std::uint8_t, 7> a{};
            std::copy(b.begin(), b.end(), a.begin());
            serialBytes = a;
        } else {
            fail(error, "unknown part of a place: " + item);
            return std::nullopt;
        }
    }
    // Decided after all parts are read. The sample image follows SERIAL even when serial-bytes=
    // puts other bytes into the header.
    const std::array<Bytes, 4> frames = image ? *image : sampleImage(std::uint32_t(serial));
    if (serialBytes)
        return readerRecordWithSerialBytes(*serialBytes, frames, std::uint8_t(skip));
    return readerRecord(std::uint32_t(serial), frames, std::uint8_t(skip));
}

std::optional<std::array<std::uint8_t, 16>> parseAllocationMap(const std::string& hexDigits, std::string* error)
{
    Bytes b;
    if (!hexBytes(hexDigits, b) || b.empty() || b.size() > 16) {
        fail(error, "the map takes 1 to 16 bytes as hex digits: " + hexDigits);
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> map;
    // Bytes that are not given stay 0xFF: "0000C0" sets the first three and leaves thirteen.
    map.fill(0xFF);
    std::copy(b.begin(), b.end(), map.begin());
    return map;
}

} // namespace oxasim
