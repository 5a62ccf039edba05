#!/usr/bin/env python3
"""Writes the seed inputs of corpus/<target>/: well-formed files of each kind and the
inputs of faults found earlier (kept so that they stay mended). Run from anywhere; the
files are committed, so this is needed only to change them. The files named by a hash
were kept from long runs: a run's grown corpus merged into the seeds by the coverage it
adds (fuzz_<name> -merge=1 -use_counters=0 <fresh copy of corpus/<name>> <grown>)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- the configuration file -------------------------------------------------------------
def cfg(folder=b"DATA\\", name=b"OXA1DEMO.DB1", tech=b"", techdb=b"", spare=(), files=(), flags=(1, 0, 1, 0)):
    eol = b"\r\n"
    out = folder + eol + name + eol + tech + eol + techdb + eol
    out += b" ".join(str(v).encode() for v in [16711680, 32768, 65280, 255, 0, 8388608] * 4) + b" " + eol
    for value, count in ((b"1", 24), (b"1", 12), (b"0", 12)):  # widths, styles, grid
        out += b" ".join(value for _ in range(count)) + b" " + eol
    out += str(len(spare)).encode() + eol + b"".join(s + eol for s in spare)
    out += str(len(files)).encode() + eol + b"".join(s + eol for s in files)
    out += b"".join(str(v).encode() + eol for v in flags)
    return out


put("cfg", "plain.cfg", cfg())
put("cfg", "lists.cfg", cfg(folder=b"/srv/oxa/data/", name=b"st.2019.DB1", spare=[b"a", b"b"],
                          files=[b"DATA/one.DB1", b"C:\\OXA\\DATA\\two.DB1"], flags=(1, 2, 0, 1)))
put("cfg", "drive-folder.cfg", cfg(folder=b"C:\\OXA\\DATA\\", tech=b"C:\\TECH\\"))
put("cfg", "hex-colour.cfg", cfg().replace(b"16711680 32768", b"$FF0000 $8000", 1))
put("cfg", "ends-early.cfg", cfg()[:60])
put("cfg", "ctrl-z.cfg", cfg()[:200] + b"\x1a" + cfg()[200:])
put("cfg", "czech-name.cfg", cfg(name="měření.DB1".encode("cp1250")))
# Found earlier: a NUL in the data folder (the file behind it was overwritten), a folder
# longer than 255 characters (read back cut, another data file opened).
put("cfg", "nul-in-data-folder.cfg", cfg(folder=b"DA\x00TA/"))
put("cfg", "long-folder.cfg", cfg(folder=b"/tmp/" + b"f" * 300 + b"/"))

# --- the language files: [language + 3 * reload language][file] -------------------------
def lang_file(lines, eol=b"\r\n"):
    return b"".join(l + eol for l in lines)


put("lang", "czech.txz", bytes([0 + 3 * 0]) + lang_file([b"Soubor", "Měření".encode("cp1250"), b""]))
put("lang", "english-lf.txz", bytes([1 + 3 * 1]) + lang_file([b"File", b"Measurement"], b"\n"))
croatian = [b"t%d" % i for i in range(931)]
croatian[930] = b"vrijeme"
put("lang", "croatian-marked.txz", bytes([2 + 3 * 2]) + lang_file(croatian))
put("lang", "croatian-unmarked.txz", bytes([2 + 3 * 0]) + lang_file(croatian[:900]))
put("lang", "no-last-line-end.txz", bytes([0 + 3 * 3]) + b"a\r\nb\r\nc")

# --- a data file and its link file: [mode][n: 2 bytes][data file][link file] ------------
RECORD = 797


def record(ident, serial, period_end):
    r = bytearray(RECORD)
    r[0] = len(ident)
    r[1:1 + len(ident)] = ident
    struct.pack_into("<i", r, 34, serial)
    struct.pack_into("<I", r, 46, period_end)
    return bytes(r)


def packed(y, mo, d, h, mi, s):
    return (((y - 1980) << 9 | mo << 5 | d) << 16) | (h << 11 | mi << 5 | s // 2)


def link(next_, prev, serial, mark=0):
    return struct.pack("<iiiB", next_, prev, serial, mark)


def datafile(mode, data, links):
    return bytes([mode]) + struct.pack("<H", len(data)) + data + links


recs = (record(b"ST A", 1000, packed(2025, 3, 1, 10, 0, 0)) + record(b"ST B", 2000, packed(2025, 3, 2, 10, 0, 0))
        + record(b"ST A", 1000, packed(2025, 4, 1, 10, 0, 0)))
good_links = link(2, -1, 1000) + link(-1, -1, 2000) + link(-1, 0, 1000)
put("datafile", "three-records.bin", datafile(0, recs, good_links))
put("datafile", "three-records-kept-links.bin", datafile(1, recs, good_links))
put("datafile", "three-records-store.bin", datafile(3, recs, good_links))
put("datafile", "looping-links.bin", datafile(1, recs, link(0, 2, 1000) + link(1, 1, 2000) + link(0, 0, 1000, 1)))
put("datafile", "far-links.bin", datafile(3, recs, link(0x7FFFFFFF, -5, 1) + link(-2, 0x7FFFFFFF, 2) + link(1, 1, 3)))
put("datafile", "empty.bin", datafile(2, b"", b""))


def ident_field(ident):
    return bytes([len(ident)]) + ident + bytes(20 - len(ident))


def journal_entry(rec, serial, old, new):
    return struct.pack("<Ii", rec, serial) + ident_field(old) + ident_field(new)


# The rename journal's entries; the target frames them (magic, count, checksum).
rename = journal_entry(0, 1000, b"ST A", b"ST C") + journal_entry(2, 1000, b"ST A", b"ST C")
put("datafile", "rename-journal.bin", datafile(4, recs, rename))
put("datafile", "rename-journal-store.bin", datafile(6, recs, rename))
put("datafile", "rename-journal-far-records.bin",
    datafile(4, recs, journal_entry(0xFFFFFFFF, 1000, b"ST A", b"X") + journal_entry(3, 1000, b"", b"Y")
             + journal_entry(0x80000000, 0, b"", b"")))
put("datafile", "rename-journal-not-whole.bin", datafile(12, recs, b"OXAREN01" + rename))
# Found earlier: a torn data file (a size that is not a whole number of records) lost its
# tail silently at opening.
put("datafile", "torn-data-file.bin", datafile(0, recs[:RECORD * 2 + 400], good_links))

# --- the memory image: [flags][spring day, month][autumn day, month][four 130-byte blocks]
def bcd(v):
    return (v // 10) * 16 + v % 10


def image_blocks():
    b = [bytearray(130) for _ in range(4)]
    b[0][1:8] = bytes([136 + 2 * 30, bcd(15), bcd(10), 0x05, bcd(14), bcd(7), bcd(25)])
    b[0][81] = 45 * 4 + 13 // 8
    b[0][82] = (13 % 8) * 32 + 2
    b[0][83] = 6 * 16 + 5
    b[0][88] = 2 * 16
    b[0][92:95] = bytes([bcd(10), bcd(7), bcd(25)])
    b[0][37:41] = bytes([0x00, 0x10, 0x02, 0x50])
    for n, (mi, h, d, mo, y) in ((2, (30, 12, 20, 6, 25)), (8, (5, 1, 21, 6, 25)), (14, (59, 23, 24, 6, 25))):
        b[2][n:n + 5] = bytes(bcd(v) for v in (mi, h, d, mo, y))
    b[3][102:107] = bytes(bcd(v) for v in (45, 18, 3, 7, 25))
    return b


blocks = image_blocks()
put("image", "complete.img", bytes([0, 30, 3, 26, 10]) + b"".join(blocks))
put("image", "reader-offset.img", bytes([3, 29, 3, 25, 10]) + bytes(32) + b"".join(blocks)[:4 * 130 - 32])
put("image", "bad-bcd.img", bytes([0, 30, 3, 26, 10]) + bytes([0, 0xFF, 0xAA, 0x9F, 0x10, 0x32, 0x13, 0x99]) + bytes(4 * 130 - 8))
put("image", "visualisation.img", bytes([4, 30, 3, 26, 10]) + b"".join(blocks))
put("image", "no-change-dates.img", bytes([2, 0, 0, 0, 0]) + b"".join(blocks))
# Found earlier: an incomplete image (blocks missing) was read through missing blocks.
put("image", "incomplete-two-blocks.img", bytes([0, 30, 3, 26, 10]) + b"".join(blocks[:2]))
put("image", "incomplete-hole.img", bytes([0x40, 30, 3, 26, 10]) + b"".join(blocks))

# --- the exchange: [what][segments: [when: 20 ms steps, bit 7 same write][n][n bytes]] ---
def frame(payload):
    body = bytes([len(payload)]) + bytes(payload)
    return body + bytes([(-sum(body)) % 256])


def seg(data, delay_ms=0, same_write=False):
    return bytes([delay_ms // 20 | (0x80 if same_write else 0), len(data)]) + bytes(data)


identity = frame([6, 0x12, 0x34, 0x00, 0x00, ord("O"), ord("X"), ord("A")])
put("exchange", "data-frame.bin", bytes([0]) + seg(b"O" + identity))
put("exchange", "answer-R-R-O.bin", bytes([1]) + seg(b"R") + seg(b"R") + seg(b"O"))
put("exchange", "answer-E-E.bin", bytes([1]) + seg(b"E") + seg(b"E"))
put("exchange", "send-only.bin", bytes([2]))
put("exchange", "any-answer.bin", bytes([3]) + seg(b"\x00"))
put("exchange", "next-frame.bin", bytes([4]) + seg(identity))
put("exchange", "slow-frame.bin", bytes([5]) + seg(b"O") + seg(identity, 1500, True))
put("exchange", "late-length-byte.bin", bytes([0]) + seg(b"O") + seg(identity, 1500, True))
put("exchange", "wrong-sum-then-good.bin", bytes([0]) + seg(b"O" + identity[:-1] + b"\x00") + seg(b"O" + identity))
put("exchange", "never-drains.bin", bytes([0x10 | 1]) + seg(b"O"))
put("exchange", "line-error.bin", bytes([0x20 | 0]) + seg(b"O" + identity))
image_frame = frame(list(range(128)))
ident_answer = frame(list(b"\x06\x00\x00\x00\x00\x00\x00\x00\x00" + b"0001234" + b"OXA 2000        "))
put("exchange", "identify.bin", bytes([8]) + seg(b"O" + ident_answer))
put("exchange", "clock.bin", bytes([9]) + seg(b"O" + frame([0x30, 0x15, 0x10, 0x03, 0x13, 0x03, 0x26])))
put("exchange", "parameter-words.bin", bytes([10]) + seg(b"O" + frame([0x12, 0x34, 0x05, 0x00])))
put("exchange", "diagram-date.bin", bytes([11]) + seg(b"O" + frame([0x24, 0x06, 0x25])))
put("exchange", "primary-current.bin", bytes([12]) + seg(b"O" + frame([0x04, 0x00])))
put("exchange", "primary-current-no-digits.bin", bytes([12]) + seg(b"O" + frame([0xA4, 0xFF])))
put("exchange", "control-measurement.bin", bytes([13]) + seg(b"O" + frame([100, 0, 255])))
reader_frame = frame(list(range(64)))
put("exchange", "reader-block.bin", bytes([14]) + seg(b"O" + reader_frame) + seg(reader_frame) * 3)
put("exchange", "reader-block-2.bin", bytes([15]) + seg(b"O" + reader_frame))
put("exchange", "image-read.bin", bytes([6]) + seg(b"O" + image_frame) + seg(image_frame) * 3)
# Found earlier: bytes of a refused long frame stayed behind a shorter good one; an image
# frame of the wrong length with a good sum was taken as a block of zeros.
long_refused = b"O" + bytes([150]) + bytes(range(150)) + b"\x01"
put("exchange", "refused-long-then-short.bin", bytes([0]) + seg(long_refused) + seg(b"O" + frame([6, 1, 2])))
put("exchange", "length-above-198-then-good.bin", bytes([0]) + seg(b"O" + bytes([0xF0]) + bytes(241)) + seg(b"O" + identity))
put("exchange", "image-frame-wrong-length.bin", bytes([6]) + seg(b"O" + frame(list(range(100)))) + seg(image_frame) * 3)

# --- packed date-times: [packed: 4 bytes][n: 4 bytes][layout] ----------------------------
def pt(p, n, layout):
    return struct.pack("<Ii", p, n) + bytes([layout])


put("packed_time", "summer-change.bin", pt(packed(2026, 3, 29, 1, 59, 58), 3600, 0))
put("packed_time", "year-end.bin", pt(packed(1999, 12, 31, 23, 59, 58), 2, 5))
put("packed_time", "leap-day.bin", pt(packed(2024, 2, 29, 12, 0, 0), -86400 * 366, 3))
put("packed_time", "no-date.bin", pt(0, 1, 4))
put("packed_time", "all-ones.bin", pt(0xFFFFFFFF, 0x7FFFFFFF, 2))
# Found earlier: moving back by the most negative number of seconds overflowed.
put("packed_time", "most-negative-seconds.bin", pt(packed(2090, 1, 1, 0, 0, 0), -2**31, 0))

# --- the dBase tables: [mode: bit 0 teploty.dbf, bit 1 a .cpg naming cp852][file] --------
def dbf(fields, rows, claimed=None, ldid=200, deleted=()):
    """A dBase III table: fields (name, type, width, decimals), rows of raw field bytes."""
    length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIHH", 3, 125, 3, 20, len(rows) if claimed is None else claimed,
                                header_length, length))
    out += bytes(17) + bytes([ldid]) + bytes(2)
    for name, kind, width, decimals in fields:
        out += name.ljust(11, b"\0") + kind + bytes(4) + bytes([width, decimals]) + bytes(14)
    out += b"\x0d"
    for i, row in enumerate(rows):
        out += b"*" if i in deleted else b" "
        for (name, kind, width, decimals), value in zip(fields, row):
            out += (value.rjust(width) if kind in b"NF" else value.ljust(width))[:width]
    return bytes(out + b"\x1a")


INSTALAC_FIELDS = [(b"IDENTIFIK_", b"N", 10, 0), (b"PORCISLO", b"N", 5, 0), (b"OBEC", b"C", 30, 0),
                   (b"NAZEV", b"C", 50, 0), (b"VYKONTRAFA", b"F", 10, 2), (b"CVEDENI", b"C", 6, 0),
                   (b"COXA", b"N", 6, 0), (b"CSTANICE", b"N", 10, 0), (b"MTI", b"N", 6, 0),
                   (b"DATUM_INST", b"D", 8, 0), (b"VLASTNIK", b"C", 10, 0), (b"POZNAMKA", b"C", 100, 0)]


def station(i, town, name, line, power, key):
    return [str(i).encode(), str(i).encode(), town.encode("cp1250"), name.encode("cp1250"), power, line, b"12", key,
            b"", b"19970315", b"EON", b""]


stations = [station(1, "Hodonín", "Nádraží", b"V12", b"400.00", b"7"),
            station(2, "Cheb", "Žižkova", b"V3", b"630.00", b"12"),
            station(3, "Brno", "Bystrc", b"V3", b"", b"33")]
put("dbase", "instalac.bin", bytes([0]) + dbf(INSTALAC_FIELDS, stations, deleted=(2,)))
put("dbase", "instalac-cp852.bin", bytes([2]) + dbf(INSTALAC_FIELDS, stations[:2], ldid=100))
TEPLOTY = [(b"DATUM", b"D", 8, 0), (b"PRUMTEPL", b"N", 6, 1)]
put("dbase", "teploty.bin", bytes([1]) + dbf(TEPLOTY, [[b"19971101", b"-2.5"], [b"19971102", b"4.0"]]))
put("dbase", "teploty-text-fields.bin",
    bytes([1]) + dbf([(b"DATUM", b"C", 10, 0), (b"PRUMTEPL", b"C", 6, 0)], [[b"01.11.1997", b"1,5"], [b"2.11.1997", b"-3"]]))
# Found earlier: a header claiming more records than the file holds gave empty rows (a
# claim of 2,147,483,647 ran for minutes and grew past 2 GB); values that are none
# ("abc", "nan", "inf", a date "xyzw1234") showed silently as garbage or empty; a decimal
# comma was no number.
put("dbase", "instalac-claims-too-many.bin", bytes([0]) + dbf(INSTALAC_FIELDS, stations[:1], claimed=2147483647))
put("dbase", "instalac-claims-nine.bin", bytes([0]) + dbf(INSTALAC_FIELDS, stations, claimed=9))
put("dbase", "teploty-claims-too-many.bin", bytes([1]) + dbf(TEPLOTY, [[b"19971101", b"1.0"]], claimed=31))
# The file of the report: 41 days in 713 bytes, a claim of 2,147,483,647 records.
put("dbase", "teploty-claims-2147483647.bin", bytes([1]) + dbf(
    TEPLOTY, [[b"199711%02d" % d if d <= 30 else b"199712%02d" % (d - 30), b"%.1f" % (d / 4 - 3)] for d in range(1, 42)],
    claimed=2147483647))
put("dbase", "teploty-not-values.bin",
    bytes([1]) + dbf(TEPLOTY, [[b"19971101", b"abc"], [b"xyzw1234", b"nan"], [b"19971103", b"inf"], [b"19971104", b"1,5"]]))
put("dbase", "fields-past-the-record.bin", bytes([0]) + dbf(INSTALAC_FIELDS, stations)[:10] + b"\x20\x00"
    + dbf(INSTALAC_FIELDS, stations)[12:])


# --- SQLite files written as the program's table layer writes them ------------------------
import sqlite3
import tempfile


def sqlite_file(statements, page_size=512):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "t.db")
        db = sqlite3.connect(path)
        db.execute("PRAGMA page_size = %d" % page_size)
        for s in statements:
            db.execute(s)
        db.commit()
        db.close()
        with open(path, "rb") as f:
            return f.read()


def text_column(name, size, not_null=False):
    return '"%s" VARCHAR(%d) CHECK (length("%s") <= %d)%s' % (name, size, name, size, " NOT NULL" if not_null else "")


INDEX_TABLE = ('CREATE TABLE "IndexTable" (%s, "VcOXA" INTEGER, "Prvni" INTEGER, "Posledni" INTEGER, '
               '"Celkem" INTEGER, "Oznaceni" BOOLEAN)' % text_column("Identifikace", 20, True))
INDEX_KEY = 'CREATE UNIQUE INDEX IF NOT EXISTS "key_Identifindex" ON "IndexTable" ("Identifikace")'


def index_rows(rows):
    return ["INSERT INTO IndexTable VALUES (%s, %d, %d, %d, %d, 0)" % r for r in rows]


# --- the index table beside a data file: [mode][records][index table file] ----------------
# The target's data file of 4 records: TR Horni 1 (1000), TR Dolni 2 (1001), "" (1002),
# Žďár 12 (1000) in this order.
four = [("'TR Horni 1'", 1000, 0, 0, 1), ("'TR Dolni 2'", 1001, 1, 1, 1), ("'<328>'", 1002, 2, 2, 1),
        ("'Žďár 12'", 1000, 3, 3, 1)]
put("indextable", "as-rebuilt.bin", bytes([0, 4]) + sqlite_file([INDEX_TABLE, INDEX_KEY] + index_rows(four)))
put("indextable", "as-rebuilt-store.bin", bytes([1, 4]) + sqlite_file([INDEX_TABLE, INDEX_KEY] + index_rows(four)))
put("indextable", "other-fields.bin", bytes([0, 3]) + sqlite_file(['CREATE TABLE "IndexTable" (a, b)']))
put("indextable", "no-database.bin", bytes([0, 2]) + b"SQLite format 3\x00" + bytes(200))
# Found earlier: a key that is not UTF-8 made every walk over the index return the same
# row for ever (the counts agree, so the table was used as it was); a trigger or a view
# in the file ran behind the program's back.
bad_key = [("CAST(x'ff54' AS TEXT)", 1000, 0, 0, 2), ("'TR Dolni 2'", 1001, 1, 1, 1), ("'A'", 1002, 2, 2, 1)]
put("indextable", "key-not-utf8.bin", bytes([0, 4]) + sqlite_file([INDEX_TABLE, INDEX_KEY] + index_rows(bad_key)))
put("indextable", "key-not-utf8-store.bin", bytes([1, 4]) + sqlite_file([INDEX_TABLE, INDEX_KEY] + index_rows(bad_key)))
put("indextable", "trigger.bin", bytes([1, 4]) + sqlite_file(
    [INDEX_TABLE, INDEX_KEY] + index_rows(four)
    + ['CREATE TRIGGER t AFTER INSERT ON IndexTable BEGIN DELETE FROM IndexTable WHERE rowid <> new.rowid; END']))
# Found by the target: an index whose entries disagree with the rows (the quick check does
# not compare them) sent a walk back to the row it came from. The input is kept as found
# (index-disagrees-with-rows.bin), since the fuzzer wrote it into the file's pages.
put("indextable", "view.bin", bytes([0, 4]) + sqlite_file(
    [INDEX_TABLE, INDEX_KEY] + index_rows(four) + ['CREATE VIEW v AS SELECT * FROM IndexTable']))


# --- the register: [mode][n low][n high][own IDENT.DB: n bytes][other file: the rest] -----
REGISTER = ('CREATE TABLE "ident" ("VcOXA" INTEGER NOT NULL, %s, "Datum" DATE NOT NULL, %s, %s, %s, '
            '"Platny" BOOLEAN, "Vymenabaterie" DATE)'
            % (text_column("Identifikace", 20, True), text_column("Nasmazani", 3), text_column("Stanice", 20),
               text_column("Trafo", 20)))
REGISTER_KEYS = ['CREATE UNIQUE INDEX IF NOT EXISTS "key_ident" ON "ident" ("VcOXA", "Identifikace", "Datum")',
                 'CREATE UNIQUE INDEX IF NOT EXISTS "valid_ident" ON "ident" ("VcOXA") WHERE "Nasmazani" = \'NE\'']


def register_rows(rows):
    return ["INSERT INTO ident VALUES (%d, '%s', '%s', '%s', '', '', NULL, NULL)" % r for r in rows]


own_rows = [(1, "TR A", "2024-01-01", "NE"), (2, "TR B", "2024-01-02", "ANO"), (4242, "TR OLD", "2024-02-02", "NE")]
other_rows = [(1, "TR A2", "2024-03-01", "NE"), (3, "TR C", "2024-03-02", "NE"), (3, "TR C0", "2023-03-02", "ANO")]
own_file = sqlite_file([REGISTER] + REGISTER_KEYS + register_rows(own_rows))
other_file = sqlite_file([REGISTER] + REGISTER_KEYS + register_rows(other_rows))


def register_input(mode, own, other):
    return bytes([mode]) + struct.pack("<H", len(own)) + own + other


def cells_swapped(db):
    """The first two cells of page 2 (the rows of the first table) swapped."""
    b = bytearray(db)
    page = struct.unpack(">H", b[16:18])[0]
    cells = page + 8
    b[cells:cells + 2], b[cells + 2:cells + 4] = b[cells + 2:cells + 4], b[cells:cells + 2]
    return bytes(b)


put("register", "own-file.bin", register_input(1, own_file, b""))
put("register", "made-and-merged.bin", register_input(2, b"", other_file))
put("register", "own-and-merged.bin", register_input(3, own_file, other_file))
put("register", "merge-not-a-register.bin", register_input(2, b"", sqlite_file(['CREATE TABLE x (a)'])))
# Found earlier: a file whose row order is broken, or one with an AFTER INSERT trigger,
# let an insert report success while the serial was left without a valid row.
put("register", "own-rows-out-of-order.bin", register_input(1, cells_swapped(own_file), b""))
put("register", "own-after-insert-trigger.bin", register_input(1, sqlite_file(
    [REGISTER] + REGISTER_KEYS + register_rows(own_rows)
    + ["CREATE TRIGGER keep AFTER INSERT ON ident BEGIN UPDATE ident SET Nasmazani = 'ANO' WHERE rowid = new.rowid; END"]),
    b""))
put("register", "other-with-trigger.bin", register_input(3, own_file, sqlite_file(
    [REGISTER] + REGISTER_KEYS + register_rows(other_rows)
    + ["CREATE TRIGGER t AFTER UPDATE ON ident BEGIN DELETE FROM ident; END"])))
put("register", "other-rows-out-of-order.bin", register_input(2, b"", cells_swapped(other_file)))


# --- the append and the import: [mode][n low][n high][own data file: n bytes][other] ------
def two_files(mode, own, other):
    return bytes([mode]) + struct.pack("<H", len(own)) + own + other


put("append", "three-and-two.bin", two_files(0, recs, recs[:2 * RECORD]))
put("append", "to-an-empty-file.bin", two_files(0, b"", recs))
put("append", "other-not-whole.bin", two_files(0, recs, recs[:RECORD + 100]))
put("append", "other-padded.bin", two_files(2, recs[:RECORD], recs[:RECORD + 100]))
put("append", "the-open-file-through-a-link.bin", two_files(1, recs, recs))
put("import", "three-into-three.bin", two_files(0, recs, recs))
put("import", "without-register.bin", two_files(1, recs, recs))
put("import", "batches-of-one.bin", two_files(2, b"", recs))
put("import", "empty-identifications.bin", two_files(0, b"", record(b"", 5000, packed(2025, 5, 1, 10, 0, 0))
                                                   + record(b"", 5000, packed(2025, 6, 1, 10, 0, 0))))
put("import", "not-whole.bin", two_files(0, recs[:RECORD], recs[:RECORD * 2 + 10]))


# --- the ITRON import: [mode: bit 0 sums made right, bit 1 ".dtx"][records][DTX file] -----
def dtx(ident, serial, blocks):
    r = bytearray(530)
    r[0:len(ident)] = ident
    r[13:28] = b"\xff" * 15
    r[13:13 + len(serial)] = serial
    for b, (start, count) in enumerate(((49, 96), (145, 128), (273, 128), (401, 128))):
        r[start:start + count] = blocks[b][1:1 + count]
    r[529] = (-sum(r[:529])) % 256
    return bytes(r)


itron_records = dtx(b"AB C\0", b"4321", blocks) + dtx(b"TS123", b"000777", blocks)
put("itron", "two-records.bin", bytes([0, 1]) + itron_records)
put("itron", "lower-case-extension.bin", bytes([2, 0]) + itron_records)
put("itron", "wrong-sum.bin", bytes([0, 2]) + itron_records[:529] + b"\x00" + itron_records[530:])
put("itron", "sums-made-right.bin", bytes([1, 3]) + dtx(b"X", b"12 34", blocks)[:529] + b"\x00")
put("itron", "not-whole.bin", bytes([0, 1]) + itron_records[:700])
put("itron", "serial-zero-and-blanks.bin", bytes([0, 0]) + dtx(b"Z", b"0000000", blocks) + dtx(b"B", b"  1234 ", blocks))


# --- setup: [mode][n low][n high][installer: n bytes][settings: the rest] -----------------
def szdd(data, length=None):
    """An SZDD file of literals only (a control byte 0xFF before every eight bytes)."""
    out = b"SZDD\x88\xf0\x27\x33A\0" + struct.pack("<I", len(data) if length is None else length)
    for i in range(0, len(data), 8):
        out += b"\xff" + data[i:i + 8]
    return out


ini = b"[Setup]\r\nTitle=OXA\r\nDir=C:\\OXA\r\n"
program = bytes(range(256)) * 2
put("setup", "plain-files.bin", two_files(0, program, ini))
put("setup", "szdd-installer.bin", two_files(0, szdd(program), ini))
put("setup", "both-szdd.bin", two_files(0, szdd(program), szdd(ini)))
put("setup", "szdd-cut.bin", two_files(0, szdd(program)[:100], ini))
put("setup", "szdd-length-beyond.bin", two_files(0, szdd(program, 100000), ini))
put("setup", "szdd-match.bin", two_files(0, b"SZDD\x88\xf0\x27\x33A\0" + struct.pack("<I", 9) + b"\x07ABC\xf0\xf3", ini))
put("setup", "planted-link.bin", two_files(1, szdd(program), ini))
put("setup", "signature-only.bin", two_files(6, b"", b""))


# --- the portable reader's read: [mode][records][map if mode bit 0][places: 8 bytes each] --
def place(serial_bytes, skip=0):
    """A record place's header: bytes 10..16 (the serial) and byte 32."""
    assert len(serial_bytes) == 7
    return serial_bytes + bytes([skip])


EMPTY_PLACE = place(b"\xff" * 7)
put("reader", "four-places.bin", bytes([0, 1]) + place(b"\xff\xff\xff4321") + EMPTY_PLACE
    + place(b"\xff\xff\xff1234", skip=1) + place(b"0000777"))
put("reader", "letters-in-the-serial.bin", bytes([0, 0]) + place(b"\xff\xff1A234") + place(b"\xff\xff\xff\x0d234")
    + place(b"       "))
put("reader", "map-counts-more.bin", bytes([1, 2]) + bytes([0x00, 0xC0]) + b"\xff" * 14 + place(b"\xff\xff\xff4321"))
# Found earlier: a header serial "0000000" stored a record of serial 0, one with blanks
# ("  1234 ") was not decoded.
put("reader", "serial-zero-and-blanks.bin", bytes([0, 0]) + place(b"0000000") + place(b"  1234 ")
    + place(b"\xff1 2\xff34"))
# Found earlier: a link file or an index table that is a symbolic link had its target
# emptied and written by the rebuild; a data file linked to nothing made its target
# outside the data folder.
put("indextable", "index-table-linked.bin", bytes([2, 4]) + sqlite_file([INDEX_TABLE, INDEX_KEY] + index_rows(four)))
put("indextable", "link-file-linked.bin", bytes([4, 4]) + sqlite_file([INDEX_TABLE, INDEX_KEY] + index_rows(four)))
put("indextable", "data-file-linked-to-nothing.bin", bytes([6, 4]) + b"")
