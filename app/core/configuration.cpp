/*
 * Loads the program's configuration from a text file, puts its paths into a usable form and writes
 * it back. Items have no names in the file, so the order in which Load reads them and Serialize
 * writes them is the format, and a change to one needs the same change in the other. Load passes
 * the bytes through ConfigReader and then calls settleDataFile whatever the outcome, so a data
 * file is named even without a readable configuration. partlyRead_ and readSnapshot_ carry the
 * result of a failed read to Save and SaveAtExit, which use them to keep the user's file from
 * being lost.
 */
#include "core/configuration.h"

#include "platform/cp1250.h"
#include "platform/file_util.h"
#include "platform/log.h"
#include "platform/typed_file.h"
#include "core/existing_path.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <optional>

namespace {

// Reads a text file the way the configuration has always been read: a text item is the
// rest of a line (read whole: the old 255-character cut would read back another folder
// than the one saved, and a file written by the old system holds no longer line); a
// number is taken
// after skipping blanks and line ends and ends at the next blank or line end. A Ctrl-Z
// ends the file, as on the system the file may come from.
class ConfigReader {
public:
    // End means no data was left for the item, Invalid that a number's text is malformed or out of
    // range. Load treats the first as a short file and the second as an error.
    enum Result { Ok, End, Invalid };

    explicit ConfigReader(QByteArray bytes) : data_(std::move(bytes))
    {
        const qsizetype eof = data_.indexOf('\x1a');
        if (eof >= 0)
            data_.truncate(eof);
    }

    bool atEnd() const { return pos_ >= data_.size(); }

    // An empty line is a valid empty text; End comes only when no byte is left. Reading starts at
    // the current position, so after a number the caller must first move to the next line, or the
    // rest of the number's line would be taken as the text.
    Result readText(QString& out)
    {
        if (atEnd())
            return End;
        const qsizetype start = pos_;
        while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n')
            ++pos_;
        out = platform::fromCp1250(QByteArrayView(data_.constData() + start, pos_ - start));
        skipLineEnd();
        return Ok;
    }

    // The whole token must be a number, so 12abc is Invalid; a leading $ marks hexadecimal, so $FF
    // is 255. The range is checked in 64 bits before the caller narrows the value, and out is left
    // unchanged unless the result is Ok.
    Result readNumber(qint64 min, qint64 max, qint64& out)
    {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
        // would be skipped as blanks.
        while (pos_ < data_.size() && static_cast<unsigned char>(data_[pos_]) <= ' ')
            ++pos_;
        if (atEnd())
            return End;
        const qsizetype start = pos_;
        while (pos_ < data_.size() && static_cast<unsigned char>(data_[pos_]) > ' ')
            ++pos_;
        const QByteArray token = data_.mid(start, pos_ - start);
        bool ok = false;
        qint64 v = 0;
        if (token.startsWith('$'))
            v = token.mid(1).toLongLong(&ok, 16);
        else
            v = token.toLongLong(&ok, 10);
        if (!ok || v < min || v > max)
            return Invalid;
        out = v;
        return Ok;
    }

    // To the start of the next line.
    void skipLine()
    {
        while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n')
            ++pos_;
        skipLineEnd();
    }

private:
    // Takes at most one CR and one LF, so CR LF, a lone CR and a lone LF each end one line, and an
    // empty line after it remains an item of its own.
    void skipLineEnd()
    {
        if (pos_ < data_.size() && data_[pos_] == '\r')
            ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n')
            ++pos_;
    }

    QByteArray data_;
    qsizetype pos_ = 0;
};

// Needs an ASCII letter and a colon, as in D:\DATA; the 0x80 limit keeps out accented letters,
// which isLetter also accepts.
bool isDrivePath(const QString& s)
{
    return s.size() >= 2 && s[1] == u':' && s[0].isLetter() && s[0].unicode() < 0x80;
}

QString withSlashes(QString s)
{
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

// A file path of the data-file list, normalised like the folders; a file on a Windows
// drive is looked for by its name in the default data folder.
QString normaliseConfiguredFile(const QString& text, const QString& programFolder)
{
    if (text.isEmpty())
        return text;
    QString s = withSlashes(text);
    if (isDrivePath(text))
        return programFolder + QLatin1String(kDefaultDataSubfolder) + s.mid(s.lastIndexOf(QLatin1Char('/')) + 1);
    // A relative path counts from the program folder, which must end with '/' because nothing is
    // put between the two.
    if (!s.startsWith(QLatin1Char('/')))
        s = programFolder + s;
    return s;
}

// A character that cannot be encoded does not stop the save; the log line naming the item is the
// only sign of the loss.
QByteArray encodeItem(const QString& text, const char* what)
{
    bool lossless = true;
    QByteArray bytes = platform::toCp1250(text, &lossless);
    if (!lossless)
        platform::logLine(QStringLiteral("Configuration: %1 holds characters the file's code page cannot hold; "
                                         "they are written as '?': %2")
                              .arg(QLatin1String(what), text));
    return bytes;
}

} // namespace

// Empty text stays empty, and a drive path gives an empty result with *onDrive set, which lets the
// caller tell the two apart. Anything else becomes a path with forward slashes and a final one:
// DATA\OLD becomes the program folder followed by DATA/OLD/. The flag is cleared first, so one
// variable can serve several calls.
QString NormaliseConfiguredFolder(const QString& text, const QString& programFolder, bool* onDrive)
{
    if (onDrive)
        *onDrive = false;
    if (text.isEmpty())
        return text;
    if (isDrivePath(text)) {
        if (onDrive)
            *onDrive = true;
        return {};
    }
    QString s = withSlashes(text);
    if (!s.startsWith(QLatin1Char('/')))
        s = programFolder + s;
    if (!s.endsWith(QLatin1Char('/')))
        s += QLatin1Char('/');
    return s;
}

Tdataparam1::Tdataparam1(QString programFolder) : programFolder_(std::move(programFolder))
{
    // blue, green, lime, red, black, navy
    constexpr std::array<std::int32_t, 6> colours = {16711680, 32768, 65280, 255, 0, 8388608};
    // These values stay for whatever the file does not supply. A colour holds red in its lowest
    // byte, then green, then blue: 255 is red, 65280 lime, 16711680 blue.
    for (auto& row : CurveColours)
        row = colours;
    for (auto& row : CurveWidths)
        row.fill(1);
    for (auto& row : CurveStyles)
        row.fill(1);
    for (auto& row : CurveGrid)
        row.fill(0);
}

QString Tdataparam1::filePath() const { return ResolveExistingPath(programFolder_, ConfigFileName); }

void Tdataparam1::Load()
{
    const QString path = filePath();
    partlyRead_ = false;

    // Go means items are still being read, Stop that the file ended, Error that it is missing,
    // unreadable or garbled. Once step leaves Go, the item readers below do nothing, so the list
    // of items needs no check between its lines.
    enum Step { Go, Stop, Error };
    Step step = Go;
    bool endedEarly = false;

    QFile file(path);
    if (!file.exists()) {
        step = Error;
        lastLoad_ = LoadOutcome::Missing;
    } else if (!file.open(QIODevice::ReadOnly)) {
        step = Error;
        lastLoad_ = LoadOutcome::Failed;
    }
    QByteArray bytes;
    if (step == Go) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            step = Error;
            lastLoad_ = LoadOutcome::Failed;
        }
        file.close();
    }
    ConfigReader in(bytes);

    // Translates a reader result into step and tells the caller whether the value may be stored. A
    // field whose item failed keeps the value it had.
    auto result = [&](ConfigReader::Result r) {
        if (r == ConfigReader::End) {
            endedEarly = true;
            step = Stop;
        } else if (r == ConfigReader::Invalid) {
            step = Error;
            lastLoad_ = LoadOutcome::Failed;
        }
        return step == Go;
    };
    // A path holding a control character is garbled: the system would cut it at a NUL
    // and name another file than the one the program checks.
    auto text = [&](QString& field, const char* path = nullptr) {
        if (step != Go)
            return;
        QString v;
        ConfigReader::Result r = in.readText(v);
        if (r == ConfigReader::Ok && path && platform::hasControlCharacter(v)) {
            platform::logLine(QStringLiteral("Configuration: %1 holds a control character; it is not taken")
                                  .arg(QLatin1String(path)));
            r = ConfigReader::Invalid;
        }
        if (result(r))
            field = v;
    };
    auto number = [&](auto& field, qint64 min, qint64 max) {
        if (step != Go)
            return;
        qint64 v = 0;
        if (result(in.readNumber(min, max, v)))
            field = static_cast<std::remove_reference_t<decltype(field)>>(v);
    };
    auto byteValue = [&](std::uint8_t& field) { number(field, 0, 255); };
    // The numbers may be spread over several lines, since readNumber skips line ends. The closing
    // skipLine passes the blank and line end after the last number, so that a text item could
    // follow.
    auto numbersOfRows = [&](auto& rows, qint64 min, qint64 max) {
        for (auto& row : rows)
            for (auto& v : row)
                number(v, min, max);
        if (step == Go)
            in.skipLine();
    };
    // A list is a count on its own line, then one entry per line. The count is finally set to the
    // entries really read: with a count of 5 and a file that ends after 3 entries it becomes 3.
    // The skipLine after the count is needed, or the first entry would be the empty rest of that
    // line.
    auto list = [&](std::int16_t& count, QStringList& entries) {
        number(count, 0, std::numeric_limits<std::int16_t>::max());
        if (step != Go)
            return;
        in.skipLine();
        entries.clear();
        for (int i = 0; i < count && step == Go; ++i) {
            QString entry;
            text(entry, "an entry of the data-file list");
            if (step == Go)
                entries << entry;
        }
        count = static_cast<std::int16_t>(entries.size());
    };
    auto flag = [&](std::uint8_t& field) {
        byteValue(field);
        if (step == Go)
            in.skipLine();
    };

    text(DataFolder, "the data folder");
    text(DataFileName, "the data file name");
    text(TechProgramFolder, "the technical-records program folder");
    text(TechDatabaseFolder, "the technical-records database folder");
    numbersOfRows(CurveColours, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    numbersOfRows(CurveWidths, 0, 255);
    numbersOfRows(CurveStyles, 0, 255);
    numbersOfRows(CurveGrid, 0, 255);
    list(SpareListCount, SpareList);
    list(DataFilesCount, DataFiles);
    flag(SaveConfig);
    flag(Language);
    flag(OnlyForQEL);
    flag(RecalcHistogramByTrafoPower);

    // A file that ended early also comes here: it is accepted without a message box, and a log
    // line follows below.
    if (step != Error) {
        // The transformer-based histogram is switched on again by the user in every run.
        RecalcHistogramByTrafoPower = 0;
        lastLoad_ = endedEarly ? LoadOutcome::EndedEarly : LoadOutcome::Complete;
    } else {
        // A missing file leaves nothing to preserve, so only an existing file that failed marks
        // the configuration as partly read.
        partlyRead_ = lastLoad_ == LoadOutcome::Failed;
        // The language texts may not be loaded yet at this point, so a built-in English message
        // stands in for them.
        const QString message = languageTexts().IsEmpty()
            ? QStringLiteral("Error by reading the configuration file ") + ConfigFileName + QStringLiteral(" !")
            : lt(1414) + QLatin1Char(' ') + ConfigFileName + QStringLiteral(" !");
        platform::logLine(QStringLiteral("Configuration: %1 could not be read completely (%2)")
                              .arg(path, lastLoad_ == LoadOutcome::Missing ? QStringLiteral("missing")
                                                                           : QStringLiteral("unreadable or garbled")));
        ShowMessageBox(message, platform::mkError, platform::mbOK);
    }
    if (lastLoad_ == LoadOutcome::EndedEarly)
        platform::logLine(QStringLiteral("Configuration: %1 ends before its last item; the items it does not hold "
                                         "keep their defaults")
                              .arg(path));

    settleDataFile();
    // Taken after settleDataFile, so that its changes to the paths do not count as changes by the
    // user when SaveAtExit compares.
    if (partlyRead_)
        readSnapshot_ = Serialize();
}

void Tdataparam1::settleDataFile()
{
    bool onDrive = false;
    DataFolder = NormaliseConfiguredFolder(DataFolder, programFolder_, &onDrive);
    const QString defaultFolder = programFolder_ + QLatin1String(kDefaultDataSubfolder);
    // The default is put in here, before the test for empty items below; otherwise the empty
    // folder would make that test replace the configured file name as well.
    if (onDrive) {
        platform::logLine(QStringLiteral("Configuration: the data folder is on a Windows drive; the data folder "
                                         "is %1")
                              .arg(defaultFolder));
        DataFolder = defaultFolder;
    }
    for (QString* folder : {&TechProgramFolder, &TechDatabaseFolder}) {
        *folder = NormaliseConfiguredFolder(*folder, programFolder_, &onDrive);
        if (onDrive)
            platform::logLine(QStringLiteral("Configuration: a technical-records folder on a Windows drive is "
                                             "no folder here; it is left empty"));
    }
    for (QString& f : DataFiles)
        f = normaliseConfiguredFile(f, programFolder_);

    // Folder and name are replaced together: a name without its folder, or a folder without a
    // name, is not kept.
    if (DataFolder.isEmpty() || DataFileName.isEmpty()) {
        DataFileName = QString::fromLatin1(kDefaultDataFileName);
        DataFolder = defaultFolder;
    }
    // Called last, when the folder, the name and the list have their final form.
    if (dataFileSettled)
        dataFileSettled();
}

QByteArray Tdataparam1::Serialize() const
{
    const QByteArray eol("\r\n");
    QByteArray out;
    out += encodeItem(DataFolder, "the data folder") + eol;
    out += encodeItem(DataFileName, "the data file name") + eol;
    out += encodeItem(TechProgramFolder, "a technical-records folder") + eol;
    out += encodeItem(TechDatabaseFolder, "a technical-records folder") + eol;
    auto rows = [&](const auto& array) {
        for (const auto& row : array)
            for (auto v : row)
                out += QByteArray::number(qint64(v)) + ' ';
        out += eol;
    };
    rows(CurveColours);
    rows(CurveWidths);
    rows(CurveStyles);
    rows(CurveGrid);
    for (const QStringList* list : {&SpareList, &DataFiles}) {
        // The count comes from the list itself and not from the stored count field, so it matches
        // the lines that follow.
        out += QByteArray::number(list->size()) + eol;
        for (const QString& entry : *list)
            out += encodeItem(entry, "a list entry") + eol;
    }
    for (std::uint8_t v : {SaveConfig, Language, OnlyForQEL, RecalcHistogramByTrafoPower})
        out += QByteArray::number(v) + eol;
    return out;
}

void Tdataparam1::Save()
{
    // Cleared first, so each early return reports that nothing was written.
    lastSaveWrote_ = false;
    if (SaveConfig == 0) {
        ShowMessageBox(lt(1415), platform::mkInformation, platform::mbOK);
        return;
    }
    // The count fields are 16 bits wide, so they are capped at 32767.
    SpareListCount = static_cast<std::int16_t>(std::min<qsizetype>(SpareList.size(), 32767));
    DataFilesCount = static_cast<std::int16_t>(std::min<qsizetype>(DataFiles.size(), 32767));
    const QString path = filePath();
    int result = platform::ioOk;
    if (partlyRead_ && QFileInfo(path).isFile()) {
        // Keep what could not be read, once, before the file is replaced.
        const QString backup = path + QStringLiteral(".bak");
        // A failure to read the old file or to write the backup stays in result, which skips the
        // write below and leaves the old file in place.
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            result = platform::ioAccessDenied;
        else
            result = platform::writeFileAtomically(backup, source.readAll());
        if (result == platform::ioOk)
            platform::logLine(QStringLiteral("Configuration: the file that could not be read completely is kept as %1")
                                  .arg(backup));
    }
    if (result == platform::ioOk)
        result = platform::writeFileAtomically(path, Serialize());
    if (result != platform::ioOk) {
        platform::logLine(QStringLiteral("Configuration: %1 could not be written (I/O result %2)").arg(path).arg(result));
        ShowMessageBox(lt(1416) + QLatin1Char(' ') + ConfigFileName + QStringLiteral(" !"), platform::mkError,
                       platform::mbOK);
        return;
    }
    // Cleared only after a successful write. The file is now complete, and a later save must not
    // replace the backup with it.
    partlyRead_ = false;
    lastSaveWrote_ = true;
}

// Skips the write when a partly read configuration still serializes to the snapshot taken at
// loading. With a change, Save runs and makes the backup first; with SaveConfig 0, Save runs too
// and shows its message.
void Tdataparam1::SaveAtExit()
{
    if (SaveConfig != 0 && partlyRead_ && Serialize() == readSnapshot_) {
        lastSaveWrote_ = false;
        platform::logLine(QStringLiteral("Configuration: %1 could not be read completely and nothing was changed; "
                                         "it is left as it is")
                              .arg(filePath()));
        return;
    }
    Save();
}
