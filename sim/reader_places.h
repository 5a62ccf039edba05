#pragma once
// Record places of the simulated reader as tests and oxa-sim's options give them: a given
// serial and image, a place marked empty, a place whose skip byte is set, serial bytes
// that are no digits; and memory images read from files.
#include "sim/device_state.h"

#include <array>
#include <optional>
#include <string>

namespace oxasim {

// A record place whose header serial bytes (frame bytes 10..16) are given as they are.
ReaderRecord readerRecordWithSerialBytes(const std::array<std::uint8_t, 7>& serialBytes, const std::array<Bytes, 4>& image,
                                         std::uint8_t skipByte = 0);

// The four image frames of a file of 512 bytes: bytes 1..128 of blocks 1, 2, 3 and 4.
std::optional<std::array<Bytes, 4>> imageFromFile(const std::string& path, std::string* error = nullptr);

// A record place from its text form, as oxa-sim's --place takes it:
//   empty
//   SERIAL[,skip=B][,image=FILE][,serial-bytes=HEX]
// SERIAL is the device's serial number (0..9999999; its image is sampleImage(SERIAL)
// unless a file is named); skip=B sets header byte 32 (not 0: the program skips the
// record); serial-bytes= gives header bytes 10..16 as 14 hex digits (FF is no digit).
std::optional<ReaderRecord> parseReaderPlace(const std::string& text, std::string* error = nullptr);

// An allocation map from 1..16 bytes as hex digits ("0000C0"); the rest is 0xFF.
std::optional<std::array<std::uint8_t, 16>> parseAllocationMap(const std::string& hexDigits, std::string* error = nullptr);

} // namespace oxasim
