#pragma once
// The check of the opening steps: do the link file's entries and the index table's rows
// still describe the data file's chains? One pass over the entries held in memory and one
// walk along each row's chain, every entry visited at most once: linear in the records.
#include "store/link_file.h"

#include <QString>
#include <cstdint>
#include <vector>

// An index row as the check sees it: its first and last record and its count.
struct ChainEnds {
    std::int32_t first = -1;
    std::int32_t last = -1;
    std::int32_t count = 0;
};

// Empty when the entries form chains that ascend and walk both ways (every next and
// previous inside the file and answered by its target), each row's first and last entry
// are the two ends of one chain holding its count of entries, no two rows share a chain,
// and every entry lies in a row's chain. Otherwise what is wrong first, for the log.
QString ChainFault(const std::vector<LinkEntry>& entries, const std::vector<ChainEnds>& rows);
