/*
 * Replays a log of file calls on a model of one folder and lists the folder contents a power cut
 * could leave. readFileCalls parses the log, and powerCutStates feeds each call to a Model, which
 * holds what is durable apart from what is still pending, for file contents and for names. After a
 * call, the model is asked for contents with chosen pending changes left out, and contents already
 * seen under the same marks are dropped. Calls must be replayed in log order, since descriptors,
 * names and sizes depend on the calls before.
 */
#include "power_cut_states.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <fcntl.h>
#include <optional>
#include <set>

namespace powercut {

// An entry is a line of five fields (kind, fd, number and two lengths), followed directly by that
// many bytes of first and second. "W 5 1024 0 3" and a newline are thus followed by 3 bytes for
// second, and the next entry starts right after them. Entries are appended to calls, so after a
// failure it still holds those read before the bad one. An empty log succeeds with no calls.
bool readFileCalls(const QString& logPath, std::vector<FileCall>& calls, QString& error)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(logPath);
        return false;
    }
    const QByteArray all = f.readAll();
    qsizetype at = 0;
    while (at < all.size()) {
        // The newline is looked for only from the start of an entry; the payload is skipped by its
        // lengths, because written bytes may hold newlines themselves.
        const qsizetype eol = all.indexOf('\n', at);
        if (eol < 0) {
            error = QStringLiteral("the log ends inside an entry at byte %1").arg(at);
            return false;
        }
        const QList<QByteArray> head = all.mid(at, eol - at).split(' ');
        if (head.size() != 5 || head[0].size() != 1) {
            error = QStringLiteral("a garbled entry at byte %1").arg(at);
            return false;
        }
        FileCall c;
        c.kind = head[0][0];
        c.fd = head[1].toInt();
        c.a = head[2].toLongLong();
        const qsizetype n1 = head[3].toLongLong(), n2 = head[4].toLongLong();
        at = eol + 1;
        if (n1 < 0 || n2 < 0 || at + n1 + n2 > all.size()) {
            error = QStringLiteral("the log ends inside an entry");
            return false;
        }
        c.first = all.mid(at, n1);
        c.second = all.mid(at + n1, n2);
        at += n1 + n2;
        calls.push_back(std::move(c));
    }
    return true;
}

Files readFolder(const QString& folder)
{
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = base.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            files[name + QLatin1Char('/')] = {};
        } else {
            QFile f(path);
            // A file that cannot be opened gets a marker text, so that it does not compare equal
            // to an empty file.
            files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
    }
    return files;
}

bool writeFolder(const QString& folder, const Files& files)
{
    if (!QDir().mkpath(folder))
        return false;
    // The map's order puts "DATA/" before "DATA/K.DB1", so a folder is made before the files in
    // it. A file's parent is not made here: it needs its own entry in files.
    for (const auto& [name, bytes] : files) {
        const QString path = folder + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

namespace {

// One unsynced change to a file's contents: bytes written at offset, or a truncation, which has no
// bytes.
struct Change {
    bool truncate = false;
    qint64 offset = 0; // a truncation's length
    QByteArray bytes;
};

// Returns the content with one change made. A write past the end fills the gap with zeros: 3 bytes
// at offset 6 of a 4-byte file give 9 bytes, with bytes 4 and 5 zero. A truncation to a greater
// length also fills with zeros. A limit of 0 or more keeps only that many bytes of a write, and a
// truncation ignores it.
QByteArray applied(QByteArray content, const Change& c, qsizetype limit = -1)
{
    if (c.truncate) {
        content.resize(qsizetype(c.offset), '\0');
        return content;
    }
    const QByteArray bytes = limit >= 0 ? c.bytes.left(limit) : c.bytes;
    const qsizetype end = qsizetype(c.offset) + bytes.size();
    if (content.size() < end)
        content.resize(end, '\0');
    std::copy(bytes.begin(), bytes.end(), content.begin() + qsizetype(c.offset));
    return content;
}

// A file or folder apart from its names, so a rename or a link leaves the contents and their
// pending changes alone. The pending changes are in call order, and current() replays them over
// durable.
struct Inode {
    bool folder = false;
    QByteArray durable;
    std::vector<Change> pending;
    QByteArray current() const
    {
        QByteArray c = durable;
        for (const Change& ch : pending)
            c = applied(c, ch);
        return c;
    }
};

// A change of names: each entry sets a name to an inode (-1 removes it); a rename is two.
struct NameChange {
    QString folder; // the folder the names are in ("" the recorded one)
    std::vector<std::pair<QString, int>> entries;
    QString what;
};

using Names = std::map<QString, int>;

// The entries of one change are applied together, so no state holds just half of a rename.
// Removing a name that is not there does nothing.
void applyNames(Names& names, const NameChange& c)
{
    for (const auto& [name, inode] : c.entries) {
        if (inode < 0)
            names.erase(name);
        else
            names[name] = inode;
    }
}

// "DATA/K.DB1" gives "DATA" and "IDENT.DB" gives "", the same form in which fdName_ holds an
// opened folder, so syncFolder can compare the two.
QString parentOf(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : name.left(slash);
}

// How one inode's unsynced changes are taken.
struct Take {
    // n is the number of changes kept for Prefix, and the index from 0 of the lost or torn change
    // for DropOne and Torn. All and None do not use it.
    enum Kind { All, None, Prefix, DropOne, Torn } kind = All;
    std::size_t n = 0;
};

// The folder as the running process sees it (currentNames_ and each inode's current()) beside what
// the disk is sure to hold (durableNames_ and each inode's durable). An inode's number is its
// index in inodes_; inodes are only added, never removed, so the numbers in the name maps and in
// fds_ stay valid.
class Model {
public:
    Model(const QString& folder, const Files& before) : folder_(folder)
    {
        // The recorded folder has to be inode 0, as open() maps the empty name to that number. The
        // files in before are taken as durable from the start.
        inodes_.push_back({true, {}, {}}); // the folder itself
        for (const auto& [name, bytes] : before) {
            const bool isFolder = name.endsWith(QLatin1Char('/'));
            inodes_.push_back({isFolder, bytes, {}});
            durableNames_[isFolder ? name.chopped(1) : name] = int(inodes_.size() - 1);
        }
        currentNames_ = durableNames_;
    }

    // The name below the folder, "" for the folder itself; nothing for a path outside it.
    std::optional<QString> nameOf(const QByteArray& path) const
    {
        const QString p = QFile::decodeName(path);
        if (p == folder_)
            return QString();
        // The slash is part of the comparison so that /x/run2/f does not count as a path below
        // /x/run.
        if (p.startsWith(folder_ + QLatin1Char('/')))
            return p.mid(folder_.size() + 1);
        return std::nullopt;
    }

    // Takes one call into the model. Calls that cannot be followed add to errors and change
    // nothing, except a rename between folders, which is reported and still applied. With dropSync
    // an fsync leaves everything pending, as if it had not been made.
    void call(const FileCall& c, bool dropSync)
    {
        switch (c.kind) {
        case 'O': open(c); break;
        case 'W':
        case 'T': {
            const int i = inodeOfFd(c);
            if (i < 0)
                break;
            if (c.kind == 'W')
                inodes_[std::size_t(i)].pending.push_back({false, c.a, c.second});
            else
                inodes_[std::size_t(i)].pending.push_back({true, c.a, {}});
            break;
        }
        case 'S': {
            const int i = inodeOfFd(c);
            if (i < 0 || dropSync)
                break;
            Inode& n = inodes_[std::size_t(i)];
            if (n.folder) {
                syncFolder(fdName_[c.fd]);
            } else {
                // An fsync of a file makes its contents durable but not its name: a newly created
                // file can still vanish until its folder is synced too.
                n.durable = n.current();
                n.pending.clear();
            }
            break;
        }
        case 'C': fds_.erase(c.fd), fdName_.erase(c.fd); break;
        case 'R':
        case 'L': {
            const auto from = nameOf(c.first), to = nameOf(c.second);
            if (!from || !to) {
                errors << QStringLiteral("%1 %2 -> %3: a name outside the folder").arg(QChar(c.kind)).arg(
                              QString::fromUtf8(c.first), QString::fromUtf8(c.second));
                break;
            }
            const auto it = currentNames_.find(*from);
            if (it == currentNames_.end()) {
                errors << QStringLiteral("%1 of %2, which the model does not hold").arg(QChar(c.kind)).arg(*from);
                break;
            }
            // The new name is pointed at the inode already held, and an inode that had this name
            // before merely loses it. A link keeps the old name, so later writes show under both.
            NameChange ch{parentOf(*to), {{*to, it->second}}, QStringLiteral("%1 %2 -> %3").arg(QChar(c.kind)).arg(*from, *to)};
            if (c.kind == 'R')
                ch.entries.push_back({*from, -1});
            if (c.kind == 'R' && parentOf(*from) != parentOf(*to))
                errors << QStringLiteral("a rename between folders: %1").arg(ch.what);
            changeNames(std::move(ch));
            break;
        }
        case 'U':
        case 'K': {
            const auto name = nameOf(c.first);
            // Only the name goes. The inode stays, so a descriptor still open on it can be written
            // and synced further.
            if (name)
                changeNames({parentOf(*name), {{*name, -1}}, QStringLiteral("unlink %1").arg(*name)});
            break;
        }
        case 'D': {
            const auto name = nameOf(c.first);
            if (!name)
                break;
            inodes_.push_back({true, {}, {}});
            changeNames({parentOf(*name), {{*name, int(inodes_.size() - 1)}}, QStringLiteral("mkdir %1").arg(*name)});
            break;
        }
        case 'M': break;
        default: errors << QStringLiteral("an unknown call %1").arg(QChar(c.kind));
        }
    }

    // The files with the names after namePrefix of the unsynced name changes (-1 all) and
    // each inode's changes taken by take(inode).
    template <typename TakeOf>
    Files files(int namePrefix, const TakeOf& take) const
    {
        // Starts from the durable names and replays the pending changes, so names and contents are
        // lost independently. If a file is created, gets 100 bytes and is renamed with no fsync,
        // then all names kept and no writes kept give the new name with 0 bytes.
        Names names = durableNames_;
        const std::size_t n = namePrefix < 0 ? pendingNames_.size() : std::size_t(namePrefix);
        for (std::size_t i = 0; i < n; ++i)
            applyNames(names, pendingNames_[i]);
        Files out;
        for (const auto& [name, i] : names) {
            const Inode& node = inodes_[std::size_t(i)];
            if (node.folder) {
                if (!name.isEmpty())
                    out[name + QLatin1Char('/')] = {};
                continue;
            }
            out[name] = contentOf(node, take(i));
        }
        return out;
    }

    std::size_t pendingNameCount() const { return pendingNames_.size(); }
    const std::vector<NameChange>& pendingNames() const { return pendingNames_; }
    // Inodes with unsynced changes that are files with a name now.
    std::vector<int> inodesWithPending() const
    {
        // An inode whose last name was removed or replaced is left out here, so its writes are not
        // varied one by one; files() still gives its contents where an undone name change brings
        // the name back.
        std::set<int> named;
        for (const auto& [name, i] : currentNames_)
            named.insert(i);
        std::vector<int> out;
        for (std::size_t i = 0; i < inodes_.size(); ++i)
            if (!inodes_[i].folder && !inodes_[i].pending.empty() && named.count(int(i)))
                out.push_back(int(i));
        return out;
    }
    const Inode& inode(int i) const { return inodes_[std::size_t(i)]; }
    QString nameOfInode(int i) const
    {
        for (const auto& [name, n] : currentNames_)
            if (n == i)
                return name;
        return QStringLiteral("(no name)");
    }
    // The last unsynced change of inode i that writes beyond the end the file had then,
    // with more than 512 bytes; -1 when there is none.
    int lastAppend(int i) const
    {
        const Inode& node = inodes_[std::size_t(i)];
        // The changes are replayed because each write is judged by the size the file had just
        // before it. With 1000 bytes, a write of 600 at offset 900 counts, as it ends at 1500; the
        // same write at offset 0 does not. Writes of 512 bytes or fewer are passed over, since a
        // tear after 512 would leave them whole.
        QByteArray c = node.durable;
        int last = -1;
        for (std::size_t k = 0; k < node.pending.size(); ++k) {
            const Change& ch = node.pending[k];
            if (!ch.truncate && ch.offset + ch.bytes.size() > c.size() && ch.bytes.size() > 512)
                last = int(k);
            c = applied(c, ch);
        }
        return last;
    }

    QStringList errors;

private:
    // Replays the pending changes over the durable contents, leaving out what t says is lost.
    static QByteArray contentOf(const Inode& node, const Take& t)
    {
        QByteArray c = node.durable;
        for (std::size_t k = 0; k < node.pending.size(); ++k) {
            const Change& ch = node.pending[k];
            switch (t.kind) {
            case Take::All: c = applied(c, ch); break;
            case Take::None: return c;
            case Take::Prefix:
                if (k >= t.n)
                    return c;
                c = applied(c, ch);
                break;
            case Take::DropOne:
                // Later writes still land at their own offsets. If two appends of 100 bytes to an
                // empty file are pending and the first is lost, the file has 200 bytes, the first
                // 100 of them zero.
                if (k != t.n)
                    c = applied(c, ch);
                break;
            case Take::Torn:
                // Nothing after the torn write is applied, so 600 bytes written at offset 900 of a
                // 1000-byte file leave it at 1412 bytes.
                if (k == t.n)
                    return applied(c, ch, 512);
                c = applied(c, ch);
                break;
            }
        }
        return c;
    }

    // Gives -1 and records an error for a descriptor not in fds_. open() enters only paths in the
    // recorded folder.
    int inodeOfFd(const FileCall& c)
    {
        const auto it = fds_.find(c.fd);
        if (it == fds_.end()) {
            errors << QStringLiteral("%1 on fd %2, which the model has not seen opened").arg(QChar(c.kind)).arg(c.fd);
            return -1;
        }
        return it->second;
    }

    // Binds the descriptor to an inode, making a new one only when the name is not held and the
    // flags have O_CREAT. The new name is pending until its folder is synced.
    void open(const FileCall& c)
    {
        const auto name = nameOf(c.first);
        if (!name)
            return;
        int i = -1;
        if (name->isEmpty()) {
            i = 0; // the folder itself, opened to fsync its names
        } else if (const auto it = currentNames_.find(*name); it != currentNames_.end()) {
            i = it->second;
        } else if (c.a & O_CREAT) {
            inodes_.push_back({false, {}, {}});
            i = int(inodes_.size() - 1);
            changeNames({parentOf(*name), {{*name, i}}, QStringLiteral("create %1").arg(*name)});
        } else {
            errors << QStringLiteral("%1 opened, which the model does not hold").arg(*name);
            return;
        }
        // Emptying the file on open is a pending change like a write, so the old contents can come
        // back after a cut until the file is synced.
        if ((c.a & O_TRUNC) && (c.a & O_ACCMODE) != O_RDONLY)
            inodes_[std::size_t(i)].pending.push_back({true, 0, {}});
        fds_[c.fd] = i;
        fdName_[c.fd] = *name;
    }

    // The running process sees a new name at once, while the durable names wait for syncFolder.
    // pendingNames_ must stay in call order, because files() keeps prefixes of it.
    void changeNames(NameChange c)
    {
        applyNames(currentNames_, c);
        pendingNames_.push_back(std::move(c));
    }

    // The folder's names as they are now are durable.
    void syncFolder(const QString& folder)
    {
        // Only changes of names directly in this folder become durable; those of other folders
        // stay pending in their order. A change carries one folder, the target's for a rename,
        // which is why call() reports renames between folders.
        std::vector<NameChange> rest;
        for (NameChange& c : pendingNames_) {
            if (c.folder == folder)
                applyNames(durableNames_, c);
            else
                rest.push_back(std::move(c));
        }
        pendingNames_ = std::move(rest);
    }

    QString folder_;
    std::vector<Inode> inodes_;
    Names durableNames_;
    Names currentNames_;
    std::vector<NameChange> pendingNames_;
    std::map<int, int> fds_;
    std::map<int, QString> fdName_;
};

// The map is sorted, so equal files give equal keys. The zero byte ends the name and the hash has
// a fixed length, so a name cannot run into what follows it.
QByteArray keyOf(const Files& files)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const auto& [name, bytes] : files) {
        h.addData(name.toUtf8());
        h.addData(QByteArray(1, '\0'));
        h.addData(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
    }
    return h.result();
}

QString describeCall(const FileCall& c)
{
    QString s = QStringLiteral("%1 fd %2 %3").arg(QChar(c.kind)).arg(c.fd).arg(c.a);
    if (!c.first.isEmpty())
        s += QLatin1Char(' ') + QString::fromUtf8(c.first);
    // The bytes of a write are given only as a count; for other calls second is a path and is
    // shown.
    if (c.kind == 'W')
        s += QStringLiteral(" (%1 bytes)").arg(c.second.size());
    else if (!c.second.isEmpty())
        s += QStringLiteral(" -> ") + QString::fromUtf8(c.second);
    return s;
}

} // namespace

// Builds the states after each call other than an open or a close, then adds the state with every
// call kept if it is not there yet. For an empty log that is the only state, equal to before.
StateSet powerCutStates(const QString& folder, const Files& before, const std::vector<FileCall>& calls,
                        const StateOptions& options)
{
    Model model(folder, before);
    StateSet set;
    std::set<QByteArray> seen;
    QStringList marks;
    int syncs = 0;
    // A state is the files and what had been reported when the cut came: the same files
    // after a mark are another state.
    auto add = [&](Files files, const QString& how) {
        // For files and marks seen before, the first description stays. The marks are part of the
        // key because a result already reported must be found in the files, while the same files
        // before the mark need not show it.
        if (!seen.insert(keyOf(files) + marks.join(QLatin1Char('\n')).toUtf8()).second)
            return;
        set.states.push_back({std::move(files), marks, how});
    };
    const auto all = [](int) { return Take{Take::All, 0}; };
    const auto none = [](int) { return Take{Take::None, 0}; };

    for (std::size_t k = 0; k < calls.size(); ++k) {
        const FileCall& c = calls[k];
        // The counter moves on at every S entry, whatever its descriptor, and so matches the
        // numbers syncsOfFileBefore returns.
        const bool dropSync = c.kind == 'S' && options.droppedSyncs.count(syncs++) > 0;
        model.call(c, dropSync);
        if (c.kind == 'M')
            marks << QString::fromUtf8(c.first);
        else if (c.kind == 'O' || c.kind == 'C')
            continue;
        const QString cut = QStringLiteral("cut after call %1 (%2)").arg(k).arg(describeCall(c));
        add(model.files(-1, all), cut + QStringLiteral(", nothing lost"));
        add(model.files(-1, none), cut + QStringLiteral(", every unsynced write lost"));
        for (int i : model.inodesWithPending()) {
            const Inode& node = model.inode(i);
            const QString file = model.nameOfInode(i);
            const std::size_t m = node.pending.size();
            std::vector<std::pair<Take, QString>> takes;
            // Keeping all m writes is the state "nothing lost" added above, so n stops at m - 1.
            for (std::size_t n = 0; n < m; ++n)
                takes.push_back({{Take::Prefix, n}, QStringLiteral("%1: only the first %2 of %3 unsynced writes").arg(file).arg(n).arg(m)});
            // With a single pending write, losing it is the same as the prefix of 0, hence m > 1.
            // For m = 3 there are three prefixes, three single losses and at most one tear, each
            // built twice: with the other files' writes kept and with them lost.
            for (std::size_t n = 0; m > 1 && n < m; ++n)
                takes.push_back({{Take::DropOne, n}, QStringLiteral("%1: unsynced write %2 of %3 lost").arg(file).arg(n + 1).arg(m)});
            if (const int t = model.lastAppend(i); t >= 0)
                takes.push_back({{Take::Torn, std::size_t(t)}, QStringLiteral("%1: append %2 of %3 torn after 512 bytes").arg(file).arg(t + 1).arg(m)});
            for (const auto& [take, what] : takes) {
                add(model.files(-1, [&](int j) { return j == i ? take : Take{Take::All, 0}; }),
                    cut + QStringLiteral(", ") + what);
                add(model.files(-1, [&](int j) { return j == i ? take : Take{Take::None, 0}; }),
                    cut + QStringLiteral(", ") + what + QStringLiteral(", every other unsynced write lost"));
            }
        }
        const std::size_t names = model.pendingNameCount();
        // With two pending name changes, n = 0 undoes both and n = 1 only the second; the states
        // above have kept both.
        for (std::size_t n = 0; n < names; ++n) {
            QString undone = QStringLiteral(", folder changes undone from %1 (of %2) on").arg(n + 1).arg(names);
            undone += QStringLiteral(" [") + model.pendingNames()[n].what + QStringLiteral("]");
            add(model.files(int(n), all), cut + undone);
            add(model.files(int(n), none), cut + undone + QStringLiteral(", every unsynced write lost"));
        }
    }
    set.errors = model.errors;
    set.complete = model.files(-1, all);
    set.distinct = set.states.size();
    // The state every call left is always checked.
    if (seen.insert(keyOf(set.complete) + marks.join(QLatin1Char('\n')).toUtf8()).second)
        set.states.push_back({set.complete, marks, QStringLiteral("every call kept")});
    if (options.maxStates > 0 && set.states.size() > options.maxStates) {
        std::vector<PowerCutState> kept;
        const std::size_t n = set.states.size();
        // Spreads the picks evenly from the first state to the last: 10 states with maxStates 4
        // keep the indexes 0, 3, 6 and 9.
        for (std::size_t i = 0; i < options.maxStates; ++i)
            kept.push_back(std::move(set.states[i * (n - 1) / (options.maxStates - 1)]));
        set.states = std::move(kept);
    }
    return set;
}

// Follows descriptors by the path they were opened with, so an fsync made before a rename is found
// under the old name.
std::vector<int> syncsOfFileBefore(const QString& folder, const std::vector<FileCall>& calls, const QString& name,
                                   const QString& markPrefix)
{
    std::map<int, QString> fdNames;
    std::vector<int> found;
    int syncs = 0;
    const QString path = name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
    for (const FileCall& c : calls) {
        if (c.kind == 'O')
            fdNames[c.fd] = QFile::decodeName(c.first);
        else if (c.kind == 'S') {
            if (fdNames[c.fd] == path)
                found.push_back(syncs);
            // Fsyncs of other files are counted too, as the numbers are meant for
            // StateOptions::droppedSyncs.
            ++syncs;
        } else if (c.kind == 'M' && QString::fromUtf8(c.first).startsWith(markPrefix))
            return found;
    }
    // Without a matching mark the result is empty, even if fsyncs of the file were found.
    return {};
}

} // namespace powercut
