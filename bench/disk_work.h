#pragma once
// The disk's work the store benchmarks set their operations beside, measured in the same
// run: what the files' bytes cost with 64 KiB reads and writes and the fsyncs and commits
// an operation cannot do without. Every function gives milliseconds (-1 when a file cannot
// be made) and leaves nothing behind but the files it names.
#include "store/index_store.h"

#include "platform/table.h"

#include "plain_read.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace diskwork {

constexpr std::size_t Block = 64 * 1024;

inline int openWrite(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

inline bool writeAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, std::min(n, Block));
        if (w <= 0)
            return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// Reads path with 64 KiB reads.
inline double blockRead(const QString& path)
{
    QElapsedTimer t;
    t.start();
    const int in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    std::vector<char> buf(Block);
    std::int64_t sum = 0;
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
        sum += buf[0];
    ::close(in);
    static volatile std::int64_t keep;
    keep = keep + sum;
    return elapsedMs(t);
}

// Copies from to to with 64 KiB reads and writes and one fsync.
inline double plainCopy(const QString& from, const QString& to)
{
    QElapsedTimer t;
    t.start();
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int out = openWrite(to);
    if (in < 0 || out < 0)
        return -1;
    std::vector<char> buf(Block);
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
        if (!writeAll(out, buf.data(), std::size_t(n)))
            return -1;
    ::fsync(out);
    ::close(out);
    ::close(in);
    return elapsedMs(t);
}

// Writes bytes bytes with 64 KiB writes and one fsync.
inline double writeSynced(const QString& to, std::int64_t bytes)
{
    QElapsedTimer t;
    t.start();
    const int out = openWrite(to);
    if (out < 0)
        return -1;
    std::vector<char> buf(Block, 'x');
    for (std::int64_t left = bytes; left > 0;) {
        const std::size_t n = std::size_t(std::min<std::int64_t>(left, std::int64_t(buf.size())));
        if (!writeAll(out, buf.data(), n))
            return -1;
        left -= std::int64_t(n);
    }
    ::fsync(out);
    ::close(out);
    return elapsedMs(t);
}

// The index table's two statements of the disk's work: insert a row (key, serial, first,
// last, count) and update a row's last and count by its key.
inline bool prepareRowQueries(platform::TableQuery& insert, platform::TableQuery& update)
{
    return insert.prepare(QStringLiteral("INSERT INTO {table} (\"Identifikace\", \"VcOXA\", \"Prvni\", \"Posledni\", "
                                         "\"Celkem\", \"Oznaceni\") VALUES (:key, :serial, :first, :last, :count, 0)"))
        && update.prepare(QStringLiteral("UPDATE {table} SET \"Posledni\" = :last, \"Celkem\" = :count "
                                         "WHERE \"Identifikace\" = :key"));
}

// An index table at path with rows rows, written by one statement prepared once: per
// commit, commits transactions of rows rows each (the first inserts them, the later ones
// update them). The time of the transactions only.
inline double indexCommits(const QString& path, int rows, int commits)
{
    platform::Table table(IndexTableSchema());
    table.setPath(path);
    if (!table.createTable() || !table.open())
        return -1;
    QElapsedTimer t;
    t.start();
    {
        platform::TableQuery insert(table);
        platform::TableQuery update(table);
        if (!prepareRowQueries(insert, update))
            return -1;
        for (int c = 0; c < commits; ++c) {
            if (!table.transaction())
                return -1;
            for (int r = 0; r < rows; ++r) {
                platform::TableQuery& q = c == 0 ? insert : update;
                q.bind(QStringLiteral(":key"), QStringLiteral("ST%1").arg(r, 5, 10, QLatin1Char('0')));
                if (c == 0) {
                    q.bind(QStringLiteral(":serial"), 1000 + r);
                    q.bind(QStringLiteral(":first"), r);
                }
                q.bind(QStringLiteral(":last"), c * rows + r);
                q.bind(QStringLiteral(":count"), c + 1);
                if (!q.exec())
                    return -1;
            }
            if (!table.commit())
                return -1;
        }
    }
    const double ms = elapsedMs(t);
    table.close();
    table.deleteTable();
    return ms;
}

// The least an import of records records over rows identifications into an empty data
// file must do, with a batch of perBatch records: the records copied with 64 KiB reads and
// writes, and at the end of every batch its link entries written, the link file and the
// data file forced to the disk and the index rows committed.
inline double batchedImport(const QString& from, const QString& folder, std::int64_t records, int rows, int perBatch)
{
    QElapsedTimer t;
    t.start();
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int data = openWrite(folder + QStringLiteral("LIMIT.DB1"));
    const int link = openWrite(folder + QStringLiteral("LIMIT.id1"));
    if (in < 0 || data < 0 || link < 0)
        return -1;
    platform::Table table(IndexTableSchema());
    table.setPath(folder + QStringLiteral("LIMIT.DB"));
    if (!table.createTable() || !table.open())
        return -1;
    platform::TableQuery insert(table);
    platform::TableQuery update(table);
    if (!prepareRowQueries(insert, update))
        return -1;
    const std::size_t batchBytes = std::size_t(perBatch) * DataRecordSize;
    std::vector<char> buf(batchBytes);
    std::vector<char> entries(std::size_t(perBatch) * LinkEntrySize, 'x');
    int batch = 0;
    int inserted = 0; // rows 0.. are in the table
    for (std::int64_t done = 0; done < records; ++batch) {
        const std::int64_t n = std::min<std::int64_t>(perBatch, records - done);
        std::size_t got = 0;
        while (got < std::size_t(n) * DataRecordSize) {
            const ssize_t r = ::read(in, buf.data() + got, std::min(Block, std::size_t(n) * DataRecordSize - got));
            if (r <= 0)
                return -1;
            got += std::size_t(r);
        }
        if (!writeAll(link, entries.data(), std::size_t(n) * LinkEntrySize) || ::fsync(link) != 0
            || !writeAll(data, buf.data(), got) || ::fsync(data) != 0 || !table.transaction())
            return -1;
        // Each batch changes as many rows as it has records, at most all of them.
        for (std::int64_t r = 0; r < std::min<std::int64_t>(rows, n); ++r) {
            const int key = int((done + r) % rows);
            const bool fresh = key >= inserted;
            platform::TableQuery& q = fresh ? insert : update;
            q.bind(QStringLiteral(":key"), QStringLiteral("ST%1").arg(key, 5, 10, QLatin1Char('0')));
            if (fresh) {
                q.bind(QStringLiteral(":serial"), 1000 + key);
                q.bind(QStringLiteral(":first"), qint64(done + r));
                inserted = key + 1;
            }
            q.bind(QStringLiteral(":last"), qint64(done + r));
            q.bind(QStringLiteral(":count"), batch + 1);
            if (!q.exec())
                return -1;
        }
        if (!table.commit())
            return -1;
        done += n;
    }
    ::close(in);
    ::close(data);
    ::close(link);
    const double ms = elapsedMs(t);
    insert.finish();
    update.finish();
    table.close();
    for (const char* name : {"LIMIT.DB1", "LIMIT.id1"})
        QFile::remove(folder + QLatin1String(name));
    table.deleteTable();
    return ms;
}

// One line of a ratio against the disk's work with its goal.
inline void reportGoal(const char* what, double ms, double base, double goal)
{
    std::printf("%-34s %9.1f ms  ratio %5.2f (goal at most %g)%s\n", what, ms, ms / base, goal,
                ms / base <= goal ? "" : "  MISSED");
}

} // namespace diskwork
