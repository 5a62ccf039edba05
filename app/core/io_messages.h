#pragma once
// Messages of failed file steps in the user's language: what failed and on which file,
// why (the I/O result in words, typed_file.h), and where the log is that tells more.
#include <QString>

// The reason of an I/O result: texts 22..30 ("Input/output error no. n" for a number
// without words of its own); empty for 0.
QString IoResultReason(int ioResult);

// A path as a message can show it: a control character (which would end or break the
// message's line) written as \xNN.
QString VisiblePath(const QString& path);

// head + " " + path, the reason of ioResult on the next line, then where the log is.
QString FileFailureMessage(const QString& head, const QString& path, int ioResult);

// head + " " + path, a reason already in words (a table's error text) on the next line,
// then where the log is.
QString FileFailureMessage(const QString& head, const QString& path, const QString& reason);

// The line that names the program's log (text 21 and the log's path); empty while the
// log has no file.
QString LogPointerLine();

// The configuration file holds paths in code page 1250: a path with a character it cannot
// hold would be read back as another path (another, empty data file at the next start).
// True, after a warning with text 31 and the path (and a log line), when path is such a
// path.
bool RefuseUnstorablePath(const QString& path);
