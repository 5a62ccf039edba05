#!/usr/bin/env python3
"""Writes the seed inputs of corpus/<target>/: well-formed files of each kind and the
inputs of faults found earlier (kept so that they stay mended). Run from anywhere; the
files are committed, so this is needed only to change them."""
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
