/*
 * Filters the records of the table INSTALAC into a list of found stations, matches them with the
 * index table by a four-character key and keeps the chosen ones in a text grid. A query reloads
 * the table and stores row numbers into it; the adding methods turn those rows into grid rows
 * through matchStation. They need a query that succeeded and an index table, and they rely on grid
 * row 0 being the header. The count of chosen stations is kept beside the grid and set again
 * wherever the grid changes. Callbacks in seams_ are tested before they are called, so one left
 * unset is skipped.
 */
#include "stations/station_aggregation.h"

#include "platform/log.h"
#include "platform/table.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// loadTechnicalRecords refuses a table that lacks one of these. The query and the filter lists
// rely on that: they pass the result of fieldIndex on to value() without testing it, so a field
// they start to use has to be added here too.
const char* const kRequiredFields[] = {"OBEC", "NAZEV", "CVEDENI", "VYKONTRAFA", "CSTANICE"};

// Compares by Czech rules, where for example "Ch" sorts after "H", which a plain comparison of
// character codes would not give.
QCollator czechCollator()
{
    QCollator c{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
}

} // namespace

QString TechnicalRecordsFolder(const QString& configured, const QString& programFolder)
{
    return configured.isEmpty() ? programFolder : configured;
}

// clear() builds the header and the first data row, so grid_[0] and grid_[1] exist before anything
// is added.
StationAggregation::StationAggregation(Seams seams) : seams_(std::move(seams)) { clear(); }

// Replaces instalac_ with what is on disk now. Row numbers taken earlier refer to the earlier
// contents, which is why runStationQuery loads first and collects its rows afterwards.
bool StationAggregation::loadTechnicalRecords()
{
    const QString folder = seams_.techFolder ? seams_.techFolder() : QString();
    QString path = DbaseTable::findFile(folder, QStringLiteral("INSTALAC"));
    if (path.isEmpty())
        path = (folder.isEmpty() ? QString() : folder) + QStringLiteral("INSTALAC.DBF");
    if (!instalac_.read(path)) {
        if (seams_.warn)
            seams_.warn(instalac_.errorText());
        return false;
    }
    for (const char* f : kRequiredFields)
        if (instalac_.fieldIndex(QLatin1String(f)) < 0) {
            if (seams_.warn)
                seams_.warn(QStringLiteral("V souboru %1 chybi pole %2 !").arg(path, QLatin1String(f)));
            // The table was read but cannot be used, so it is dropped rather than left half valid
            // for later callers.
            instalac_ = DbaseTable();
            return false;
        }
    // A file's warning is shown once while the window lives, not at every query.
    for (const QString& w : instalac_.warnings())
        if (!shownWarnings_.contains(w)) {
            // Noted before the callback is tested, so the text counts as shown even when there is
            // no warn callback.
            shownWarnings_ << w;
            if (seams_.warn)
                seams_.warn(w);
        }
    return true;
}

std::array<QStringList, 3> StationAggregation::filterValues()
{
    std::array<QStringList, 3> lists;
    // "-" stands for no filter and comes first even when the table cannot be read, so a list is
    // not left without an entry. runStationQuery tests for the same text.
    for (QStringList& l : lists)
        l << QStringLiteral("-");
    if (!loadTechnicalRecords())
        return lists;
    const int obec = instalac_.fieldIndex(QStringLiteral("OBEC"));
    const int cvedeni = instalac_.fieldIndex(QStringLiteral("CVEDENI"));
    const int vykon = instalac_.fieldIndex(QStringLiteral("VYKONTRAFA"));
    QStringList towns, lines;
    std::vector<double> powers;
    for (int r = 0; r < instalac_.rowCount(); ++r) {
        const QString t = instalac_.value(r, obec).text;
        if (!t.isEmpty() && !towns.contains(t))
            towns << t;
        const QString l = instalac_.value(r, cvedeni).text;
        if (!l.isEmpty() && !lines.contains(l))
            lines << l;
        const QVariant p = instalac_.value(r, vykon).number;
        // Powers are collected as numbers, not texts, so that they sort by value: 63, 100, 250,
        // where texts would give 100, 250, 63. A record without a valid number adds nothing.
        if (p.isValid() && std::find(powers.begin(), powers.end(), p.toDouble()) == powers.end())
            powers.push_back(p.toDouble());
    }
    const QCollator c = czechCollator();
    std::stable_sort(towns.begin(), towns.end(), [&c](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
    std::sort(powers.begin(), powers.end());
    lists[0] << towns;
    lists[1] << lines;
    for (double p : powers)
        lists[2] << DbaseTable::numberText(p);
    return lists;
}

// Forgets the previous result first and sets queryRan_ only at the end. After a failed query the
// found list is empty and addStation and addAllStations do nothing, whereas a query that ran and
// found no station still returns true.
bool StationAggregation::runStationQuery(const QString& obecFilter, const QString& cvedeniFilter,
                                         const QString& vykonFilter)
{
    found_.clear();
    queryRan_ = false;
    const bool anyPower = vykonFilter != QLatin1String("-");
    qlonglong power = 0;
    if (anyPower) {
        bool ok = false;
        // The power filter is checked before the table is read, so a mistyped one costs no file
        // access. Blanks around the number are accepted; "abc" or an empty text is not.
        power = vykonFilter.trimmed().toLongLong(&ok);
        if (!ok) {
            if (seams_.warn)
                seams_.warn(QStringLiteral("'%1' neni platne cele cislo !").arg(vykonFilter));
            return false;
        }
    }
    if (!loadTechnicalRecords())
        return false;
    const int obec = instalac_.fieldIndex(QStringLiteral("OBEC"));
    const int nazev = instalac_.fieldIndex(QStringLiteral("NAZEV"));
    const int cvedeni = instalac_.fieldIndex(QStringLiteral("CVEDENI"));
    const int vykon = instalac_.fieldIndex(QStringLiteral("VYKONTRAFA"));
    for (int r = 0; r < instalac_.rowCount(); ++r) {
        if (obecFilter != QLatin1String("-") && instalac_.value(r, obec).text != obecFilter)
            continue;
        if (cvedeniFilter != QLatin1String("-") && instalac_.value(r, cvedeni).text != cvedeniFilter)
            continue;
        if (anyPower) {
            const QVariant p = instalac_.value(r, vykon).number;
            // Compared exactly as numbers: the filter "100" takes a record holding 100 or 100.0,
            // but not 100.5. A record with no valid power drops out once a power filter is set,
            // and stays in when it is "-".
            if (!p.isValid() || p.toDouble() != double(power))
                continue;
        }
        found_.push_back(r);
    }
    const QCollator c = czechCollator();
    // Sorts row numbers, not records; the table itself keeps its order. The sort is stable, so
    // stations with equal town and name stay in file order.
    std::stable_sort(found_.begin(), found_.end(), [&](int a, int b) {
        const int byTown = c.compare(instalac_.value(a, obec).text, instalac_.value(b, obec).text);
        if (byTown != 0)
            return byTown < 0;
        return c.compare(instalac_.value(a, nazev).text, instalac_.value(b, nazev).text) < 0;
    });
    queryRan_ = true;
    return true;
}

// foundRow counts in the sorted found list, not in the table: with found_ = {7, 2}, foundRow 1
// reads table row 2. A row out of range or an unknown field gives an empty text.
QString StationAggregation::stationValue(int foundRow, const char* field) const
{
    const int f = instalac_.fieldIndex(QLatin1String(field));
    if (foundRow < 0 || foundRow >= int(found_.size()) || f < 0)
        return {};
    return instalac_.value(found_[std::size_t(foundRow)], f).text;
}

// "7" becomes "0007". A longer text is not cut, so "12345" stays as it is and cannot equal the
// four characters matchStation compares it with.
QString StationAggregation::StationKey(const QString& cstanice) { return cstanice.rightJustified(4, QLatin1Char('0')); }

// Moves the index table to the first candidate for the key and returns its identification. The
// position of that shared table is changed and not restored.
std::optional<QString> StationAggregation::matchStation(int foundRow, bool nameTest)
{
    platform::Table* index = seams_.indexTable ? seams_.indexTable() : nullptr;
    const QString key = StationKey(stationValue(foundRow, "CSTANICE"));
    auto notFound = [&]() -> std::optional<QString> {
        if (seams_.warn)
            seams_.warn(QStringLiteral("Stanice c ") + key + QLatin1Char('\n')
                        + QStringLiteral("Nebyla v danem souboru dat nalezena !"));
        return std::nullopt;
    };
    // The nearest entry may belong to another station, so finding one is not enough: its first
    // four characters are compared with the key below.
    if (!index || !index->findNearest({key}) || index->eof())
        return notFound();
    // Reads whatever row the index stands on at the moment of the call, so calling it again after
    // next() gives the following identification.
    auto identification = [&] { return index->value(QStringLiteral("Identifikace")).toString(); };
    QString id = identification();
    if (id.left(4) != key)
        return notFound();
    if (!nameTest)
        return id;
    // The name part starts at the ninth character and is cut to three characters when onlyForQel
    // gives 1. It has to occur in NAZEV, in the same case.
    const QString part = seams_.onlyForQel && seams_.onlyForQel() == 1 ? id.mid(8, 3) : id.mid(8);
    // contains() is true for an empty text, so an empty name part is ruled out first; otherwise it
    // would pass as a match for whatever name the station has.
    if (!part.isEmpty() && stationValue(foundRow, "NAZEV").contains(part))
        return id;
    // The next identification of the same station is taken without the name test; at the
    // end of the index there is none.
    if (!index->next() || index->eof())
        return notFound();
    id = identification();
    if (id.left(4) != key)
        return notFound();
    return id;
}

// Takes the first identification with the station's key, without the name test that addAllStations
// asks for. The same station can be added twice, as nothing here looks for duplicates.
bool StationAggregation::addStation(int foundRow)
{
    if (!seams_.indexTable || !seams_.indexTable()) {
        if (seams_.warn)
            seams_.warn(QString::fromLatin1(kNoDataFileForChoice));
        return false;
    }
    if (!queryRan_ || foundRow < 0 || foundRow >= int(found_.size()))
        return false;
    const std::optional<QString> id = matchStation(foundRow, false);
    if (!id)
        return false;
    // Fills the first empty row below the header and lengthens the grid only when there is none.
    // Rows are filled without gaps, so the index of the filled row is also the new count.
    std::size_t i = 1;
    while (i < grid_.size() && !grid_[i][0].isEmpty())
        ++i;
    if (i == grid_.size())
        grid_.push_back({});
    grid_[i] = {*id, stationValue(foundRow, "VYKONTRAFA")};
    count_ = int(i);
    return true;
}

void StationAggregation::addAllStations()
{
    if (!seams_.indexTable || !seams_.indexTable()) {
        if (seams_.warn)
            seams_.warn(QString::fromLatin1(kNoDataFileForChoice));
        return;
    }
    if (!queryRan_)
        return;
    // The list starts anew with one empty data row, so that a station of an earlier list
    // never stays behind unnoticed.
    grid_.resize(2);
    grid_[1] = {};
    std::size_t i = 1;
    // i moves on only after a match, so a station without one leaves no gap. With three stations
    // found and the second unmatched, rows 1 and 2 are filled, i ends at 3 and the count is 2.
    // Each unmatched station gives its own warning.
    for (int r = 0; r < int(found_.size()); ++r) {
        const std::optional<QString> id = matchStation(r, true);
        if (!id)
            continue;
        if (i == grid_.size())
            grid_.push_back({});
        grid_[i] = {*id, stationValue(r, "VYKONTRAFA")};
        ++i;
    }
    count_ = int(i) - 1;
}

// Row 0 is refused, which protects the header. Removing row 2 of A, B, C leaves A, C and an empty
// row: the grid keeps its length and the count falls to 2.
void StationAggregation::removeStation(int r)
{
    if (r < 1 || r >= int(grid_.size()))
        return;
    for (std::size_t k = std::size_t(r); k + 1 < grid_.size(); ++k)
        grid_[k] = grid_[k + 1];
    grid_.back() = {};
    setCountFromGrid();
}

void StationAggregation::clear()
{
    grid_.assign(2, {});
    grid_[0] = {QStringLiteral("Identifikace"), QStringLiteral("Vykon Tr")};
    count_ = 0;
}

// Counts filled rows from the top, header included, up to the first empty one, then takes the
// header off.
void StationAggregation::setCountFromGrid()
{
    int rows = 0;
    while (rows < int(grid_.size()) && !grid_[std::size_t(rows)][0].isEmpty())
        ++rows;
    count_ = std::max(0, rows - 1);
}

// The number of stations is tested before the data file, so with nothing chosen the answer is
// Nothing, not a warning about the file. Kind 7 needs no station, kind 5 exactly one: kind 5 with
// two chosen gives Nothing.
AnalysisGate CheckAnalysis(int kind, int chosenCount, bool dataFileOpen)
{
    if (kind != 7 && chosenCount == 0)
        return AnalysisGate::Nothing;
    if (kind == 5 && chosenCount != 1)
        return AnalysisGate::Nothing;
    return dataFileOpen ? AnalysisGate::Run : AnalysisGate::NoDataFile;
}

// Two items share kind 4, so the kind alone does not tell which item was picked.
const AnalysisItem kAnalysisItems[10] = {
    {"Listovani1", "Listovani", -1, false},      {"Sumaprum1", "Suma,prum", 2, true},
    {"Maximum1", "Maximum", 3, false},           {"SumaDD1", "DD", 8, false},
    {"Maximacasove1", "Maxima casove", 4, true}, {"Celadoba1", "Cela doba", 6, false},
    {"DleDD1", "Dle DD", 4, true},               {"Projeden1", "Pro jeden", 5, false},
    {"Maximateplotne1", "Maxima teplotne", 7, true}, {"DDSuma1", "DD Suma", 9, true},
};

// rows and error must not be null; warning may be. On failure rows is empty, and so is *warning
// when given. A malformed value is no failure: its row is kept with an empty text, so the result
// has as many rows as the table.
bool ReadTemperatureTable(const QString& programFolder, std::vector<TemperatureRow>* rows, QString* error,
                          QString* warning)
{
    rows->clear();
    if (warning)
        warning->clear();
    QString path = DbaseTable::findFile(programFolder, QStringLiteral("teploty"));
    if (path.isEmpty())
        path = programFolder + QStringLiteral("teploty.dbf");
    DbaseTable t;
    if (!t.read(path)) {
        *error = t.errorText();
        return false;
    }
    const int datum = t.fieldIndex(QStringLiteral("DATUM"));
    const int temp = t.fieldIndex(QStringLiteral("PRUMTEPL"));
    if (datum < 0 || temp < 0) {
        *error = QStringLiteral("V souboru %1 chybi pole %2 !").arg(path, datum < 0 ? QStringLiteral("DATUM") : QStringLiteral("PRUMTEPL"));
        return false;
    }
    QStringList warnings = t.warnings();
    // A day or a temperature that is none is missing: the report shows no invented date
    // or number for it.
    const bool datumIsText = t.fields()[std::size_t(datum)].type != 'D';
    // Types N and F both count as numbers. A column of another type is parsed below and written
    // back in the uniform form, as is a day not stored as a date.
    const bool tempIsText = t.fields()[std::size_t(temp)].type != 'N' && t.fields()[std::size_t(temp)].type != 'F';
    int firstMalformed = -1;
    for (int r = 0; r < t.rowCount(); ++r) {
        TemperatureRow row{t.value(r, datum).text, t.value(r, temp).text};
        bool malformed = t.value(r, datum).malformed || t.value(r, temp).malformed;
        if (datumIsText && !row.DATUM.isEmpty()) {
            const std::optional<QDate> d = DbaseTable::parseDate(row.DATUM);
            row.DATUM = d ? d->toString(QStringLiteral("dd.MM.yyyy")) : QString();
            malformed = malformed || !d;
        }
        if (tempIsText && !row.PRUMTEPL.isEmpty()) {
            const std::optional<double> v = DbaseTable::parseNumber(row.PRUMTEPL);
            row.PRUMTEPL = v ? DbaseTable::numberText(*v) : QString();
            malformed = malformed || !v;
        }
        // Remembers only the first bad row, so a table full of them gives one warning. Rows are
        // reported from 1: index 4 is named as row 5.
        if (malformed && firstMalformed < 0)
            firstMalformed = r;
        rows->push_back(row);
    }
    if (firstMalformed >= 0) {
        warnings << QStringLiteral("V souboru %1 neni na radku %2 platne datum nebo teplota ! Takove hodnoty chybi.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(firstMalformed + 1);
        platform::logLine(QStringLiteral("temperature table %1: row %2 (and perhaps later ones) holds no valid day or temperature")
                              .arg(path)
                              .arg(firstMalformed + 1));
    }
    if (warning)
        *warning = warnings.join(QLatin1Char('\n'));
    return true;
}
