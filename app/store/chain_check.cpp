/*
 * Checks the link entries against each other first and the index rows against the entries
 * afterwards, returning a text for the first fault met. The order matters: the first pass proves
 * that every link stays inside the file and ascends, and the walks rely on this to index without
 * further checks and to come to an end.
 */
#include "store/chain_check.h"

QString ChainFault(const std::vector<LinkEntry>& entries, const std::vector<ChainEnds>& rows)
{
    const auto n = std::int64_t(entries.size());
    for (std::int64_t i = 0; i < n; ++i) {
        const LinkEntry& e = entries[std::size_t(i)];
        // The range is tested before the target is looked up below, as a next outside the file
        // would index past the vector.
        if (e.next != -1 && (e.next <= i || e.next >= n))
            return QStringLiteral("entry %1: next %2 is not a later entry of the file").arg(i).arg(e.next);
        if (e.previous != -1 && (e.previous >= i || e.previous < 0))
            return QStringLiteral("entry %1: previous %2 is not an earlier entry of the file").arg(i).arg(e.previous);
        if (e.next != -1 && entries[std::size_t(e.next)].previous != i)
            return QStringLiteral("entry %1: its next %2 does not lead back to it").arg(i).arg(e.next);
        if (e.previous != -1 && entries[std::size_t(e.previous)].next != i)
            return QStringLiteral("entry %1: its previous %2 does not lead on to it").arg(i).arg(e.previous);
    }
    // Each entry has at most one entry pointing at it either way, so the chains are
    // disjoint: a walk that meets an entry seen before has met another row's chain.
    std::vector<bool> seen(entries.size(), false);
    std::int64_t walked = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const ChainEnds& row = rows[r];
        // A row without records fails here as well, since its ends of -1 lie outside the file.
        if (row.first < 0 || row.first >= n || row.last < 0 || row.last >= n)
            return QStringLiteral("index row %1: first %2 or last %3 outside the file").arg(r).arg(row.first).arg(row.last);
        if (entries[std::size_t(row.first)].previous != -1)
            return QStringLiteral("index row %1: first %2 is not a chain's first entry").arg(r).arg(row.first);
        std::int64_t count = 0;
        std::int32_t at = row.first;
        std::int32_t end = at;
        while (at != -1) {
            // As chains are entered only at their first entry, this is met when two rows name the
            // same first entry.
            if (seen[std::size_t(at)])
                return QStringLiteral("index row %1: its chain meets another row's at entry %2").arg(r).arg(at);
            seen[std::size_t(at)] = true;
            ++count;
            end = at;
            at = entries[std::size_t(at)].next;
        }
        walked += count;
        if (end != row.last)
            return QStringLiteral("index row %1: the chain from %2 ends at %3, not at its last %4").arg(r).arg(row.first).arg(end).arg(row.last);
        if (count != row.count)
            return QStringLiteral("index row %1: the chain holds %2 entries, the row counts %3").arg(r).arg(count).arg(row.count);
    }
    // Entries 0 and 2 linked and 1 alone need rows (0, 2, 2) and (1, 1, 1), written first, last,
    // count: walked is then 3. Without the second row it is 2, and one entry is reported.
    if (walked != n)
        return QStringLiteral("%1 of %2 entries lie in no index row's chain").arg(n - walked).arg(n);
    return {};
}
