#pragma once
// A summer/winter time table of chosen rows for the tests of the read-time corrections and
// the device operations.
#include "device/read_time_corrections.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace devicetest {

// A time table of chosen rows; a row with a change date 0 counts as a change date missing.
// Year 0 is the current year, currentYear.
class FakeTimeTable : public DstTimeTable {
public:
    std::map<int, DstChangeDates> rows;
    std::map<int, std::uint8_t> extraFlags; // 4, 8, 16 of a year's row
    std::vector<std::pair<int, bool>> checks; // year, showErrors
    int shows = 0;
    std::function<void()> onShow;
    int currentYear = 2025;

    std::uint8_t CheckTimeTableYear(std::uint16_t year, bool showErrors) override
    {
        const int y = year == 0 ? currentYear : year;
        checks.emplace_back(y, showErrors);
        const auto it = rows.find(y);
        if (it == rows.end())
            return YearRowMissing;
        current_ = it->second;
        const DstChangeDates& d = it->second;
        std::uint8_t flags = (d.Denletni == 0 || d.Mesicletni == 0 || d.Denzimni == 0 || d.Mesiczimni == 0) ? ChangeDateMissing : 0;
        const auto extra = extraFlags.find(y);
        return std::uint8_t(flags | (extra == extraFlags.end() ? 0 : extra->second));
    }
    DstChangeDates LoadDstChangeDates() override { return current_; }
    void ShowTimeManagement() override
    {
        ++shows;
        if (onShow)
            onShow();
    }

    void fillDefault(int from = 1995, int to = 2040)
    {
        for (int y = from; y <= to; ++y)
            rows[y] = {21, 3, 21, 10};
    }

private:
    DstChangeDates current_;
};

} // namespace devicetest
