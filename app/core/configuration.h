#pragma once
// The configuration object: every setting that outlives a run, read from and written to
// OXA1WIN.CFG in the program folder (plain cp1250 text, CR LF, items in a fixed order).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

inline constexpr char kConfigFileName[] = "OXA1WIN.CFG";
inline constexpr char kDefaultDataFileName[] = "OXA1DEMO.DB1";
inline constexpr char kDefaultDataSubfolder[] = "DATA/";

// A folder read from the configuration, as the program holds folders: backslashes become
// '/', a relative folder is taken inside the program folder, and the folder ends with
// '/'. Empty stays empty. A folder on a Windows drive ("C:\OXA\DATA\") cannot exist here:
// the result is empty and *onDrive is set, so that the caller puts the item's default in
// its place.
QString NormaliseConfiguredFolder(const QString& text, const QString& programFolder, bool* onDrive = nullptr);

class Tdataparam1 {
public:
    // How the last Load went.
    enum class LoadOutcome {
        NotLoaded,
        Complete,    // every item read
        EndedEarly,  // the file ended before its last item: the items after it kept their values
        Missing,     // no file (the first start)
        Failed,      // unreadable, or a value that is no number or out of its range
    };

    // The defaults of every field.
    explicit Tdataparam1(QString programFolder);

    // Called at the end of every Load, when DataFolder and DataFileName are settled: the
    // main window takes them for its index table and the read-out's log line.
    std::function<void()> dataFileSettled;

    QString DataFolder;          // ends with '/'
    QString DataFileName;        // without folder
    QString TechProgramFolder;   // setting of the outside identification library; empty = off
    QString TechDatabaseFolder;  // folder of the technical-records table
    // [row - 1][column - 1]; colour = blue * 65536 + green * 256 + red.
    std::array<std::array<std::int32_t, 6>, 4> CurveColours{};
    std::array<std::array<std::uint8_t, 6>, 4> CurveWidths{};
    std::array<std::array<std::uint8_t, 6>, 2> CurveStyles{}; // 1 line, 2 filled area
    std::array<std::array<std::uint8_t, 6>, 2> CurveGrid{};   // 1 grid line with the curve
    std::int16_t SpareListCount = 0;
    QStringList SpareList;
    std::int16_t DataFilesCount = 0;
    QStringList DataFiles;       // full paths of data files chosen for processing
    std::uint8_t SaveConfig = 1;
    std::uint8_t Language = 0;   // 0 Czech, 1 English, 2 Croatian, 3 Slovenian
    std::uint8_t OnlyForQEL = 1;
    std::uint8_t RecalcHistogramByTrafoPower = 1;
    QString ConfigFileName = QString::fromLatin1(kConfigFileName);

    const QString& programFolder() const { return programFolder_; }
    // The file read and written: the program folder + ConfigFileName (an existing file
    // whose name differs only in letter case is taken when that one is missing, as copied
    // from an old system).
    QString filePath() const;

    // Reads the file. A missing, unreadable or garbled file shows the reading error and
    // keeps what was read before; a file that ends early keeps the values of the items it
    // does not hold. Then the data file falls back to the demo file when folder or name
    // is empty.
    void Load();
    LoadOutcome lastLoad() const { return lastLoad_; }

    // Writes the file as a whole: a new file is written, forced to the disk and renamed
    // over the old one, so a failed save leaves the old file as it was. With SaveConfig 0
    // it only tells the user that saving is off. A file that could not be read completely
    // is kept as <name>.bak before it is first replaced.
    void Save();
    // The save at the program's end: as Save, except that a file that could not be read
    // completely is left alone when nothing was changed since it was read.
    void SaveAtExit();
    // True when the last Save wrote the file.
    bool lastSaveWrote() const { return lastSaveWrote_; }

    // The file's bytes for the current values (every list count taken from its list).
    QByteArray Serialize() const;

private:
    void settleDataFile();

    QString programFolder_;
    LoadOutcome lastLoad_ = LoadOutcome::NotLoaded;
    bool partlyRead_ = false;       // the file on disk holds what Load could not read
    QByteArray readSnapshot_;       // Serialize() right after such a Load
    bool lastSaveWrote_ = false;
};
