/*
 * Checks ChainFault, which takes link entries and the rows naming each chain's ends, and returns
 * an empty text when they agree or a text naming the fault. The first test applies each case's
 * change to a fresh copy of two sound chains and looks for the expected part of the text. The
 * second runs a million entries, once as a single chain and once as a million chains of one.
 */
#include "store/chain_check.h"

#include <gtest/gtest.h>

namespace {

// Two chains: 0 -> 2 -> 3 and 1 -> 4.
std::vector<LinkEntry> twoChains()
{
    // An entry starts with its next and its previous entry, -1 at a chain's end: entry 2 is {3, 0,
    // ...} because it stands between 0 and 3.
    return {{2, -1, 10, 0}, {4, -1, 20, 0}, {3, 0, 10, 0}, {-1, 2, 10, 0}, {-1, 1, 20, 0}};
}
// First entry, last entry and count: 0 -> 2 -> 3 starts at 0, ends at 3 and holds 3 entries.
const std::vector<ChainEnds> twoRows{{0, 3, 3}, {1, 4, 2}};

TEST(ChainFault, WholeChainsPassEverythingElseIsNamed)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<LinkEntry>&, std::vector<ChainEnds>&)> change;
        const char* fault; // part of the text; nullptr: the chains hold
    };
    // The text can name the neighbour's link and not the changed field: previous 4 in entry 2 is
    // reported as "next 2 does not lead back", because entry 0 leads to 2 and 2 no longer answers.
    const Case cases[] = {
        {"whole", [](auto&, auto&) {}, nullptr},
        {"nothing at all", [](auto& e, auto& r) { e.clear(), r.clear(); }, nullptr},
        {"next past the end", [](auto& e, auto&) { e[3].next = 5; }, "next 5"},
        {"next backwards", [](auto& e, auto&) { e[3].next = 1; }, "next 1"},
        {"next to itself", [](auto& e, auto&) { e[3].next = 3; }, "next 3"},
        {"previous forwards", [](auto& e, auto&) { e[2].previous = 4; }, "next 2 does not lead back"},
        {"previous negative", [](auto& e, auto&) { e[2].previous = -2; }, "next 2 does not lead back"},
        {"previous negative at a chain's start", [](auto& e, auto&) { e[0].previous = -2; }, "previous -2"},
        {"next not answered", [](auto& e, auto&) { e[0].next = 4; }, "does not lead back"},
        {"previous not answered", [](auto& e, auto&) { e[4].previous = 2; }, "next 4 does not lead back"},
        {"previous where no next is", [](auto& e, auto&) { e[1].next = -1, e[4].previous = 3; }, "previous 3 does not lead on"},
        {"chain cut", [](auto& e, auto&) { e[2].next = -1, e[3].previous = -1; }, "ends at 2"},
        {"count wrong", [](auto&, auto& r) { r[0].count = 4; }, "counts 4"},
        {"first inside a chain", [](auto&, auto& r) { r[0].first = 2; }, "not a chain's first"},
        {"last outside", [](auto&, auto& r) { r[1].last = 5; }, "outside the file"},
        {"first negative", [](auto&, auto& r) { r[1].first = -1; }, "outside the file"},
        {"two rows, one chain", [](auto&, auto& r) { r[1] = r[0]; }, "meets another row's"},
        {"a chain in no row", [](auto&, auto& r) { r.pop_back(); }, "2 of 5 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LinkEntry> e = twoChains();
        std::vector<ChainEnds> r = twoRows;
        c.change(e, r);
        const QString fault = ChainFault(e, r);
        if (!c.fault)
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        else
            EXPECT_TRUE(!fault.isEmpty() && fault.contains(QString::fromLatin1(c.fault))) << fault.toStdString();
    }
}

// Every entry is visited a bounded number of times: one long chain of a million entries
// and many rows of one entry each pass in one walk.
TEST(ChainFault, LongChainsAndManyRows)
{
    const std::int32_t n = 1'000'000;
    std::vector<LinkEntry> e(static_cast<std::size_t>(n));
    // Entry 0 gets previous 0 - 1 = -1, so only the last entry needs a case of its own.
    for (std::int32_t i = 0; i < n; ++i)
        e[std::size_t(i)] = {i + 1 < n ? i + 1 : -1, i - 1, 7, 0};
    EXPECT_TRUE(ChainFault(e, {{0, n - 1, n}}).isEmpty());
    std::vector<ChainEnds> rows;
    for (std::int32_t i = 0; i < n; ++i) {
        e[std::size_t(i)] = {-1, -1, i, 0};
        rows.push_back({i, i, 1});
    }
    EXPECT_TRUE(ChainFault(e, rows).isEmpty());
}

} // namespace
