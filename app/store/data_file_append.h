#pragma once
// The rules of the append window Tspojsoub: choosing a data file (*.DB1) to append to the
// open one, and appending its records as they are, one dbfOXA::Append each (so a killed
// append leaves whole records on the disk). No identification or chronology check, no
// index row and no link entry: the opening steps afterwards find the counts different and
// rebuild the index table and the link file.
//
// The file chosen must be another file than the open data file: the test compares the
// files themselves (device and inode), so a symlink or another spelling of the open file's
// path is refused too.
#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class dbfOXA;
namespace platform {
class TypedFile;
}

class DataFileAppend {
public:
    explicit DataFileAppend(dbfOXA& data); // Tspojsoub.FormCreate
    ~DataFileAppend();
    DataFileAppend(const DataFileAppend&) = delete;
    DataFileAppend& operator=(const DataFileAppend&) = delete;

    // "Najit soubor" after the open dialog returned path: the checks, each refusal with
    // its message; true when the file was taken ("Pripojit" enabled).
    bool ChooseFile(const QString& path);
    // "Pripojit": AppendDataFileRecords, then the closing message when a record was
    // refused; "Pripojit" is disabled afterwards. progress is called after each record.
    void AppendClick(const std::function<void()>& progress = {});
    void AppendDataFileRecords(const std::function<void()>& progress = {});
    // Closes the chosen file when it is open.
    void CloseChosenFile();

    QString AppendFileName;
    std::int32_t AppendRecordCount = 0;
    std::int32_t AppendedCount = 0;
    std::uint8_t AppendError = 0; // 221 after the data file refused a record
    std::uint8_t AppendFileOpen = 0;

    // What the window shows.
    struct Label {
        QString text;
        QColor colour; // invalid: the button face
    };
    Label Label5, Label6, Label9, Label10, Label11;
    bool AppendEnabled = false;
    // True once any record was appended: the data file's index must be rebuilt.
    bool AppendedAny() const { return appendedAny_; }

private:
    dbfOXA& data_;
    std::unique_ptr<platform::TypedFile> file_;
    bool appendedAny_ = false;
};
