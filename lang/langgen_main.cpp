// oxa_langgen: writes the three language files and the marker header from lang/texts.tsv.
//
//   oxa_langgen --table texts.tsv --lines 1450
//               --czech oxa1cz.txz --english oxa1an.txz --croatian tavracr.txz
//               --marker-line 930 --marker-header include/lang/croatian_marker.h
//
// Every fault of the table is reported as "<table>:<line>: ..." and makes the tool end with
// 1 before it writes anything, which fails the build. An output whose content did not
// change is left untouched, so that nothing depending on it is rebuilt.
#include "lang/text_table.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

void complain(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Returns true when the file already holds these bytes or has been written. A missing file fails
// to open and is therefore written. QSaveFile puts the new content in place only at commit, so a
// failed write leaves the old file as it was.
bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    // The handle is released before the commit replaces the file under the same name.
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        complain(QStringLiteral("oxa_langgen: cannot write %1: %2").arg(path, out.errorString()));
        return false;
    }
    return true;
}

// Accepts one to five decimal digits, so the largest value is 99999 and std::stoi can neither
// throw nor overflow. Signs and blanks are refused, and *v keeps its value on failure.
bool toInt(const std::string& s, int* v)
{
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *v = std::stoi(s);
    return true;
}

} // namespace

// Ends with 2 for a faulty command line, 1 for a table or file fault and 0 when all outputs are up
// to date.
int main(int argc, char** argv)
{
    static const char* const kOptions[] = {"--table",    "--lines",       "--czech",        "--english",
                                           "--croatian", "--marker-line", "--marker-header"};
    std::map<std::string, std::string> opt;
    for (int i = 1; i < argc; ++i) {
        bool known = false;
        for (const char* o : kOptions)
            known = known || std::strcmp(argv[i], o) == 0;
        // An option in last place has no value and is refused. The value itself is not looked at
        // here, so one that resembles an option is still taken as the value.
        if (!known || i + 1 >= argc) {
            complain(QStringLiteral("oxa_langgen: unknown or incomplete option %1").arg(QString::fromLocal8Bit(argv[i])));
            return 2;
        }
        // An option given twice keeps its last value.
        opt[argv[i]] = argv[i + 1];
        ++i;
    }
    // All options are required, so the opt[...] lookups further down find an entry and never
    // insert an empty one.
    for (const char* o : kOptions) {
        if (!opt.count(o)) {
            complain(QStringLiteral("oxa_langgen: option %1 is missing").arg(QLatin1String(o)));
            return 2;
        }
    }
    int minimumLines = 0;
    int markerLine = 0;
    if (!toInt(opt["--lines"], &minimumLines) || !toInt(opt["--marker-line"], &markerLine)) {
        complain(QStringLiteral("oxa_langgen: --lines and --marker-line take whole numbers"));
        return 2;
    }

    const QString tablePath = QString::fromLocal8Bit(opt["--table"].c_str());
    QFile tableFile(tablePath);
    if (!tableFile.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("oxa_langgen: cannot read %1: %2").arg(tablePath, tableFile.errorString()));
        return 1;
    }
    const lang::ParsedTable parsed = lang::parseTextTable(tableFile.readAll());
    QStringList errors = parsed.errors;
    // The marker is looked up only in a table that parsed without faults; otherwise its complaint
    // could merely follow from an earlier one.
    if (parsed.ok()) {
        const QString marker = lang::checkCroatianMarker(parsed.table, markerLine);
        if (!marker.isEmpty())
            errors << marker;
    }
    if (!errors.isEmpty()) {
        for (const QString& e : errors) {
            // "line 7: ..." becomes "<table>:7: ...", the form editors jump to.
            if (e.startsWith(QLatin1String("line ")))
                complain(tablePath + QLatin1Char(':') + e.mid(5));
            else
                complain(tablePath + QStringLiteral(": ") + e);
        }
        complain(QStringLiteral("oxa_langgen: %1 fault(s) in %2; no language file written")
                     .arg(errors.size())
                     .arg(tablePath));
        return 1;
    }

    const lang::TextTable& table = parsed.table;
    // One line count is worked out for all three languages and passed to each rendering.
    const int lines = lang::languageFileLineCount(table, minimumLines);
    const std::pair<const char*, lang::Language> files[] = {
        {"--czech", lang::Czech}, {"--english", lang::English}, {"--croatian", lang::Croatian}};
    bool ok = true;
    // The write stands before && ok, so a failure with one file does not keep the others from
    // being written, yet it still makes the tool end with 1.
    for (const auto& [option, language] : files)
        ok = writeIfChanged(QString::fromLocal8Bit(opt[option].c_str()),
                            lang::renderLanguageFile(table, language, lines))
             && ok;
    // The header takes its word from the same table entry that the Croatian file is rendered from,
    // which keeps the two in step.
    ok = writeIfChanged(QString::fromLocal8Bit(opt["--marker-header"].c_str()),
                        lang::renderMarkerHeader(table.text(markerLine, lang::Croatian), markerLine))
         && ok;
    return ok ? 0 : 1;
}
