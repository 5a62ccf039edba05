// oxa-sim: a simulated OXA ammeter or portable reader on a pseudo-terminal. Prints the
// terminal's path on its first line of output, then answers on it until it is stopped
// (Ctrl-C, SIGTERM). Every byte each way and every event go to standard error.
#include "sim/reader_places.h"
#include "sim/simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

// --help prints this to standard output, a wrong command line to standard error. The defaults it
// names for kind, serial, records and erase delay repeat the initial values in main, so the two
// have to change together.
const char* const usage =
    "usage: oxa-sim [options]\n"
    "  --kind ammeter|reader  what answers (default ammeter)\n"
    "  --serial N             serial number (default 1234)\n"
    "  --type 0xNN            type byte of the identification (default 0xFF, reader 0x43)\n"
    "  --name TEXT            device name (16 characters at most)\n"
    "  --records N            records the reader holds (default 3)\n"
    "  --place PLACE          a record place of the reader, in order (repeatable; replaces\n"
    "                         --records): empty, or SERIAL[,skip=B][,image=FILE]\n"
    "                         [,serial-bytes=HEX]; FILE holds bytes 1..128 of the four\n"
    "                         image blocks (512 bytes), HEX the 7 header serial bytes\n"
    "  --map HEX              the reader's allocation map (1..16 bytes, the rest 0xFF),\n"
    "                         given after the places; a damaged block: --fault sum,cmd=11,\n"
    "                         step=K (frame K of the transfer; times=forever: for good)\n"
    "  --pace                 bytes at the real 4800 baud\n"
    "  --asleep N             frames are ignored until N zero bytes (a wake-up) came\n"
    "  --erase-delay MS       the reader answers the erase after MS (default 3000)\n"
    "  --ack-next             a lone O after a spoiled frame gets the next frame (default:\n"
    "                         the spoiled frame again)\n"
    "  --fault FAULT          inject a fault (repeatable), written as\n"
    "                         KIND[=VALUE][,cmd=N][,times=N|forever][,step=N][,from-step=N]\n"
    "                         KIND: silence, answer=R|E|0xNN, sum, short=BYTES,\n"
    "                         late-answer=MS, late-length=MS, late-body=MS, length=L,\n"
    "                         hangup=BYTES, ignore-write[=ADDRESS], stop-after=K\n"
    "  --link PATH            also make PATH a link to the terminal (for OXA_COM1=PATH)\n"
    "  --quiet                no byte log on standard error\n";

bool number(const char* text, long lo, long hi, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 0);
    return *text && *end == '\0' && out >= lo && out <= hi;
}

// Exit status 2 means a wrong command line; main returns 1 when the terminal or the link could not
// be set up.
int bad(const std::string& why)
{
    std::cerr << "oxa-sim: " << why << "\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string kind = "ammeter", name, link;
    // type stays -1 without --type, and the type byte of the identification is then left alone. 0
    // could not mark this, being a byte the option accepts.
    long serial = 1234, type = -1, records = 3, asleep = 0, eraseDelay = 3000;
    bool pace = false, quiet = false, ackNext = false;
    std::vector<oxasim::Fault> faults;
    std::vector<oxasim::ReaderRecord> places;
    std::optional<std::array<std::uint8_t, 16>> map;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so that the loop does not read it as an
        // option. At the end of the command line it gives a null pointer and leaves i as it is.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        // Options without a value must be tested before value() is called, because that call uses
        // up the next argument. An unknown option thus fails in one of two places: as the last
        // argument for want of a value, otherwise in the final else.
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return 0;
        } else if (a == "--pace") {
            pace = true;
        } else if (a == "--ack-next") {
            ackNext = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (!(v = value())) {
            return bad("option " + a + " needs a value or is unknown");
        } else if (a == "--kind") {
            kind = v;
            if (kind != "ammeter" && kind != "reader")
                return bad("--kind takes ammeter or reader");
        } else if (a == "--serial") {
            if (!number(v, 0, 9999999, serial))
                return bad("--serial takes 0..9999999");
        } else if (a == "--type") {
            if (!number(v, 0, 255, type))
                return bad("--type takes a byte");
        } else if (a == "--name") {
            name = v;
        } else if (a == "--records") {
            if (!number(v, 0, 128, records))
                return bad("--records takes 0..128");
        } else if (a == "--asleep") {
            if (!number(v, 0, 100000, asleep))
                return bad("--asleep takes a count");
        } else if (a == "--erase-delay") {
            if (!number(v, 0, 600000, eraseDelay))
                return bad("--erase-delay takes milliseconds");
        } else if (a == "--place") {
            std::string error;
            const auto place = oxasim::parseReaderPlace(v, &error);
            if (!place)
                return bad(error);
            places.push_back(*place);
        } else if (a == "--map") {
            // A second --map replaces the first, whereas places and faults add up in the order
            // given.
            std::string error;
            map = oxasim::parseAllocationMap(v, &error);
            if (!map)
                return bad(error);
        } else if (a == "--fault") {
            std::string error;
            const auto f = oxasim::parseFault(v, &error);
            if (!f)
                return bad(error);
            faults.push_back(*f);
        } else if (a == "--link") {
            link = v;
        } else {
            return bad("unknown option " + a);
        }
    }

    oxasim::DeviceState state = kind == "reader" ? oxasim::DeviceState::reader(std::uint32_t(serial), int(records))
                                                 : oxasim::DeviceState::ammeter(std::uint32_t(serial));
    if (type >= 0)
        state.identity.typeByte = std::uint8_t(type);
    if (!name.empty())
        state.identity.setName(name);
    if (!places.empty())
        state.setReaderRecords(std::move(places));
    // Set after the places wherever --map stood among the options, so that the given map has the
    // last word.
    if (map)
        state.setAllocationMap(*map);
    state.asleepUntilZeros = int(asleep);
    state.eraseDelayMs = int(eraseDelay);
    state.ackAlwaysGetsNextFrame = ackNext;

    // Signals are taken by sigwait below, in this thread only.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // This has to come before sim.start, because a new thread inherits the signal mask. With the
    // signals open in the simulator's thread, one delivered there would end the process before the
    // link is removed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The simulator keeps its own copy of the state, so a change to this variable from here on
    // would not reach it.
    oxasim::Simulator sim(state);
    sim.setPaced(pace);
    for (const oxasim::Fault& f : faults)
        sim.addFault(f);
    // The callback runs on the simulator's thread while its lock is held. formatLogEntry works on
    // the entry alone; a call to a locking member such as log() would not return.
    if (!quiet)
        sim.setLogCallback([](const oxasim::LogEntry& e) {
            std::fprintf(stderr, "%s\n", oxasim::Simulator::formatLogEntry(e).c_str());
        });
    std::string error;
    if (!sim.start(&error)) {
        std::cerr << "oxa-sim: " << error << "\n";
        return 1;
    }
    // symlink fails on a path that exists, so an entry left there, such as the link of an earlier
    // run, is removed first. The link is made before the path is printed: whoever waits for that
    // first line finds the link in place.
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(sim.path().c_str(), link.c_str()) != 0) {
            std::cerr << "oxa-sim: cannot make the link " << link << ": " << std::strerror(errno) << "\n";
            return 1;
        }
    }
    // endl flushes, so a program reading this through a pipe gets the path at once and not when
    // the process ends.
    std::cout << sim.path() << std::endl;
    if (!quiet)
        std::cerr << "oxa-sim: " << kind << " " << serial << " answering on " << sim.path()
                  << (link.empty() ? "" : " (" + link + ")") << (pace ? ", 4800 baud" : "") << "\n";

    int signal = 0;
    sigwait(&stopSignals, &signal);
    sim.stop();
    if (!link.empty())
        ::unlink(link.c_str());
    return 0;
}
