#pragma once
// The rules of the data-file list dialog TSoubodat01: the configuration's list DataFiles
// of the data files chosen for processing, edited as a copy; only OK puts it back.
#include <QString>
#include <QStringList>
#include <optional>

class Tdataparam1;

class DataFileList {
public:
    explicit DataFileList(const Tdataparam1& config); // the first DataFilesCount entries

    const QStringList& Lines() const { return lines_; }
    // "Najit": the open dialog (a name not yet on disk may be chosen, after the question
    // whether to take it), then Add. The dialog's title is its own for this call.
    void Find();
    // Adds path at the end unless the list holds it (compared without regard to case):
    // then "Soubor dat je jiz vybran !" and false.
    bool Add(const QString& path);
    // "Vyradit": the selected line (-1: none, "Soubor dat musi byt oznacen !").
    void Remove(int selected);
    // " OK ": DataFiles := the lines, DataFilesCount := their number.
    void Store(Tdataparam1& config) const;

private:
    QStringList lines_;
};
