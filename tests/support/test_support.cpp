/*
 * Helpers that prepare files, tables and texts for tests and report failures through GoogleTest. A
 * failed ASSERT leaves only the helper, so the calling test carries on.
 */
#include "support/test_support.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace testsupport {

TempFolder::TempFolder() { EXPECT_TRUE(dir_.isValid()); }

QStringList numberedTexts(int count)
{
    QStringList lines;
    // The number equals the list index: a count of 3 gives T0, T1, T2, and zero gives an empty
    // list.
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("T%1").arg(i);
    return lines;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void runSql(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("test-sql");
    {
        // The inner block destroys db and its queries before removeDatabase, which needs the
        // connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open()) << path.toStdString();
        for (const QString& s : statements) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(s)) << s.toStdString() << ": " << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString sourceDir() { return qEnvironmentVariable("OXA_SOURCE_DIR", QStringLiteral(OXA_DEFAULT_SOURCE_DIR)); }
QString programDir() { return qEnvironmentVariable("OXA_PROGRAM_DIR", QStringLiteral(OXA_DEFAULT_PROGRAM_DIR)); }

} // namespace testsupport
