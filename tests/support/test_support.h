#pragma once
// Small helpers shared by the tests: temporary folders, file contents, the source tree.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A fresh temporary folder removed at the end of the test. path() has no final slash;
// folder() ends with one, the way the program holds its folders.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    QString folder() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return folder() + name; }

private:
    QTemporaryDir dir_;
};

// Language texts "T0", "T1", ... "T<count - 1>", so that every text shown names the
// number it came from.
QStringList numberedTexts(int count);
// More of them than the program uses: a test sees "T<n>" for every text it may show.
inline constexpr int kNumberedTextCount = 1500;

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Runs SQL statements on a table file through a connection of its own (a test changing
// what a file holds behind the program's back); fails the test when one fails.
void runSql(const QString& path, const QStringList& statements);

// The source tree and the built program folder: OXA_SOURCE_DIR and OXA_PROGRAM_DIR when
// the environment sets them, otherwise the folders of this build.
QString sourceDir();
QString programDir();

} // namespace testsupport
