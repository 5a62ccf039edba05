/*
 * Turns the text form of a fault into a Fault, and a Fault into the words used in the log.
 * parseFault cuts the text at commas, reads the first part as the kind with its value, then lets
 * the remaining parts set when and how often the fault applies. Numbers and bytes go through toInt
 * and toByte, which leave their output alone on failure; a refused text ends in failed(), with a
 * message and no Fault. Nothing is kept between calls.
 */
#include "sim/faults.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace oxasim {

namespace {

// Empty parts in the middle are kept, but not one after the last separator: "a,,b" gives "a", ""
// and "b", "a," gives just "a", and an empty text gives no parts at all.
std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

// Base 0 lets the prefix choose the radix: "0x10" is 16, "010" is 8 and "10" is 10. Text left over
// after the number, or a value outside lo..hi, is refused.
bool toInt(const std::string& s, long lo, long hi, int& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (*end != '\0' || v < lo || v > hi)
        return false;
    out = int(v);
    return true;
}

bool toByte(const std::string& s, std::uint8_t& out)
{
    // A single character stands for itself, digits too: "5" gives 0x35, so the number 5 has to be
    // written 0x5.
    if (s.size() == 1) {
        out = std::uint8_t(s[0]);
        return true;
    }
    int v = 0;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && toInt(s, 0, 255, v)) {
        out = std::uint8_t(v);
        return true;
    }
    return false;
}

std::optional<Fault> failed(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<Fault> parseFault(const std::string& text, std::string* error)
{
    const std::vector<std::string> parts = split(text, ',');
    if (parts.empty() || parts[0].empty())
        return failed(error, "empty fault");
    Fault f;
    const std::string& head = parts[0];
    const std::size_t eq = head.find('=');
    const std::string kind = head.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : head.substr(eq + 1);
    // Keeps "silence" and "silence=" apart: value is empty for both, but the second is refused.
    const bool hasValue = eq != std::string::npos;
    auto needMs = [&](Fault::Kind k) -> bool {
        f.kind = k;
        return toInt(value, 0, 600000, f.delayMs);
    };
    bool ok = true;
    if (kind == "silence") {
        f.kind = Fault::Silence;
        ok = !hasValue;
    } else if (kind == "answer") {
        f.kind = Fault::AnswerByte;
        ok = toByte(value, f.byte);
    } else if (kind == "sum") {
        f.kind = Fault::WrongSum;
        ok = !hasValue;
    } else if (kind == "short") {
        f.kind = Fault::ShortFrame;
        ok = toInt(value, 0, 255, f.count);
    } else if (kind == "late-answer") {
        ok = needMs(Fault::LateAnswer);
    } else if (kind == "late-length") {
        ok = needMs(Fault::LateLength);
    } else if (kind == "late-body") {
        ok = needMs(Fault::LateBody);
    } else if (kind == "length") {
        f.kind = Fault::LengthByte;
        int l = 0;
        ok = toInt(value, 0, 255, l);
        f.byte = std::uint8_t(l);
    } else if (kind == "hangup") {
        f.kind = Fault::HangUp;
        ok = !hasValue || toInt(value, 0, 1000, f.count);
    } else if (kind == "ignore-write") {
        f.kind = Fault::IgnoreWrite;
        // Set before the other parts are read, so that a cmd= later in the text can still replace
        // it.
        f.command = 3;
        ok = !hasValue || toInt(value, 0, 0xFFFF, f.address);
    } else if (kind == "stop-after") {
        f.kind = Fault::Silence;
        int k = 0;
        ok = toInt(value, 0, 1000, k);
        // stop-after=2 gives firstStep 3 and leaves lastStep at LastStep: steps 1 and 2 are
        // answered, the later ones stay silent.
        f.firstStep = k + 1;
        f.times = Fault::Forever;
    } else {
        return failed(error, "unknown fault \"" + kind + "\"");
    }
    if (!ok)
        return failed(error, "fault \"" + head + "\": the value is missing or not usable");

    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t e = parts[i].find('=');
        const std::string key = parts[i].substr(0, e);
        const std::string v = e == std::string::npos ? std::string() : parts[i].substr(e + 1);
        int n = 0;
        // A known key with a bad value fails its own condition and falls through to the last
        // branch, so cmd=300 is reported just like an unknown key. Parts are applied in order, and
        // a later one overrides an earlier one.
        if (key == "cmd" && toInt(v, 0, 255, n)) {
            f.command = n;
        } else if (key == "times" && v == "forever") {
            f.times = Fault::Forever;
        } else if (key == "times" && toInt(v, 1, 1000000, n)) {
            f.times = n;
        } else if (key == "step" && toInt(v, 1, 1000, n)) {
            f.firstStep = f.lastStep = n;
        } else if (key == "from-step" && toInt(v, 1, 1000, n)) {
            f.firstStep = n;
            f.lastStep = Fault::LastStep;
        } else {
            return failed(error, "fault \"" + text + "\": \"" + parts[i] + "\" is not understood");
        }
    }
    return f;
}

std::string describeFault(const Fault& f)
{
    // Indexed by Fault::Kind, so the order must follow the enum; a new kind needs its name at the
    // same position here.
    static const char* const names[] = {"silence", "answer", "wrong sum", "short frame", "late answer",
                                        "late length byte", "late body", "length byte", "hang-up", "write ignored"};
    std::ostringstream s;
    s << names[f.kind];
    char b[8];
    switch (f.kind) {
    case Fault::AnswerByte:
    case Fault::LengthByte:
        std::snprintf(b, sizeof b, "0x%02X", f.byte);
        s << ' ' << b;
        break;
    case Fault::ShortFrame:
    case Fault::HangUp:
        s << " after " << f.count << " bytes";
        break;
    case Fault::LateAnswer:
    case Fault::LateLength:
    case Fault::LateBody:
        s << ' ' << f.delayMs << " ms";
        break;
    default:
        break;
    }
    if (f.command != Fault::AnyCommand)
        s << ", command " << f.command;
    if (f.firstStep != 1 || f.lastStep != Fault::LastStep) {
        if (f.lastStep == Fault::LastStep)
            s << ", from step " << f.firstStep;
        else if (f.firstStep == f.lastStep)
            s << ", step " << f.firstStep;
        else
            s << ", steps " << f.firstStep << ".." << f.lastStep;
    }
    if (f.times == Fault::Forever)
        s << ", for ever";
    else
        s << ", " << f.times << (f.times == 1 ? " time" : " times");
    return s.str();
}

} // namespace oxasim
