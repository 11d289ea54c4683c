#!/usr/bin/env python3
"""Makes a HEIC whose primary picture is a grid of tiles, as a phone's camera stores it, from a file
holding the tiles as its pictures (heif-enc given the tiles in order, row by row, all of one size):
the tiles become hidden items of a grid item of the given columns, rows and output size, which is
the primary picture. Only the container's index is rewritten; the tiles' coded data is heif-enc's.

    heic_grid.py TILES.heic OUT.heic COLUMNS ROWS WIDTH HEIGHT [REPEAT]

With REPEAT, the grid names the first tile COLUMNS x ROWS times instead (a file of many tiles
from a few bytes, for the loader's hostile cases).

    heic_grid.py --items COUNT SOURCE.heic OUT.heic

gives the file's first picture COUNT - 1 copies, each an item of its own over the same coded data
(no grid): a file of many items from a few bytes."""

import struct
import sys


def boxes(data, start, end):
    """(type, payload start, box end) of each box between start and end."""
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            header = 16
        elif size == 0:
            size = end - at
        yield kind, at + header, at + size
        at += size


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind) + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def read_iloc(data, start, end):
    """{item: [(absolute offset, length)]} of an iloc box's payload."""
    version = data[start]
    at = start + 4
    sizes = data[at] << 8 | data[at + 1]
    offset_size, length_size = sizes >> 12, (sizes >> 8) & 15
    base_size, index_size = (sizes >> 4) & 15, sizes & 15 if version >= 1 else 0
    at += 2

    def number(size):
        nonlocal at
        value = int.from_bytes(data[at:at + size], "big") if size else 0
        at += size
        return value

    count = number(2 if version < 2 else 4)
    items = {}
    for _ in range(count):
        item = number(2 if version < 2 else 4)
        if version >= 1:
            number(2)
        number(2)
        base = number(base_size)
        extents = []
        for _ in range(number(2)):
            number(index_size)
            offset = number(offset_size)
            extents.append((base + offset, number(length_size)))
        items[item] = extents
    return items


def main():
    if sys.argv[1] == "--items":
        return items(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    source, target = sys.argv[1], sys.argv[2]
    columns, rows, width, height = (int(value) for value in sys.argv[3:7])
    repeat = len(sys.argv) > 7
    data = open(source, "rb").read()
    top = list(boxes(data, 0, len(data)))
    meta = next(b for b in top if b[0] == b"meta")
    children = {kind: (start, end) for kind, start, end in boxes(data, meta[1] + 4, meta[2])}
    locations = read_iloc(data, *children[b"iloc"])
    tiles = sorted(locations)
    if not repeat and len(tiles) != columns * rows:
        sys.exit("the file holds %d tiles, not %d" % (len(tiles), columns * rows))
    grid = max(tiles) + 1
    references = [tiles[0]] * (columns * rows) if repeat else tiles

    # The tiles' entries, hidden, then the grid's.
    start, end = children[b"iinf"]
    entries = b""
    for kind, entry_start, entry_end in boxes(data, start + 6, end):
        version = data[entry_start]
        entries += full_box(kind, version, 1, data[entry_start + 4:entry_end])
    entries += full_box(b"infe", 2, 0, struct.pack(">HH4s", grid, 0, b"grid") + b"\0")
    iinf = full_box(b"iinf", 0, 0, struct.pack(">H", len(tiles) + 1) + entries)

    # The grid's own size, as a new property of the container.
    start, end = children[b"iprp"]
    properties = dict((kind, (s, e)) for kind, s, e in boxes(data, start, end))
    ipco_start, ipco_end = properties[b"ipco"]
    property_count = len(list(boxes(data, ipco_start, ipco_end)))
    ispe = full_box(b"ispe", 0, 0, struct.pack(">II", width, height))
    ipco = box(b"ipco", data[ipco_start:ipco_end] + ispe)
    ma_start, ma_end = properties[b"ipma"]
    ma_version, ma_flags = data[ma_start], int.from_bytes(data[ma_start + 1:ma_start + 4], "big")
    at = ma_start + 4
    count = struct.unpack(">I", data[at:at + 4])[0]
    at += 4
    associations = b""
    for _ in range(count):
        id_size = 2 if ma_version < 1 else 4
        item = int.from_bytes(data[at:at + id_size], "big")
        at += id_size
        n = data[at]
        at += 1
        width_bytes = 2 if ma_flags & 1 else 1
        values = []
        for _ in range(n):
            value = int.from_bytes(data[at:at + width_bytes], "big")
            at += width_bytes
            values.append(((value >> (15 if width_bytes == 2 else 7)) & 1, value & (0x7FFF if width_bytes == 2 else 0x7F)))
        associations += struct.pack(">HB", item, n) + b"".join(struct.pack(">H", e << 15 | i) for e, i in values)
    associations += struct.pack(">HBH", grid, 1, property_count + 1)
    ipma = full_box(b"ipma", 0, 1, struct.pack(">I", count + 1) + associations)
    iprp = box(b"iprp", ipco + ipma)

    iref = full_box(b"iref", 0, 0, box(b"dimg", struct.pack(">HH", grid, len(references))
                                       + b"".join(struct.pack(">H", t) for t in references)))
    grid_data = struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, width, height)
    idat = box(b"idat", grid_data)
    pitm = full_box(b"pitm", 0, 0, struct.pack(">H", grid))

    def iloc(shift):
        entries = b""
        for item in tiles:
            extents = locations[item]
            entries += struct.pack(">HHHH", item, 0, 0, len(extents))
            entries += b"".join(struct.pack(">II", offset + shift, length) for offset, length in extents)
        entries += struct.pack(">HHHHII", grid, 1, 0, 1, 0, len(grid_data))
        return full_box(b"iloc", 1, 0, struct.pack(">HH", 0x4400, len(tiles) + 1) + entries)

    hdlr = data[children[b"hdlr"][0] - 8:children[b"hdlr"][1]]

    def meta_box(shift):
        return full_box(b"meta", 0, 0, hdlr + pitm + iloc(shift) + iinf + iref + iprp + idat)

    # The coded data lies after the index, which grows: its offsets move by as much.
    if any(b[0] == b"mdat" and b[1] < meta[1] for b in top):
        sys.exit("the coded data comes before the index")
    shift = len(meta_box(0)) - (meta[2] - meta[1] + 8)
    out = b""
    for kind, start, end in top:
        header = data[start - 8:start] if kind != b"meta" else None
        out += meta_box(shift) if kind == b"meta" else header + data[start:end]
    open(target, "wb").write(out)


def items(count, source, target):
    data = open(source, "rb").read()
    top = list(boxes(data, 0, len(data)))
    meta = next(b for b in top if b[0] == b"meta")
    children = {kind: (start, end) for kind, start, end in boxes(data, meta[1] + 4, meta[2])}
    locations = read_iloc(data, *children[b"iloc"])
    first = min(locations)
    ids = [first] + [first + n for n in range(1, count)]

    start, end = children[b"iinf"]
    entry_kind, entry_start, entry_end = next(boxes(data, start + 6, end))
    version = data[entry_start]
    payload = data[entry_start + 4:entry_end]
    entries = b"".join(full_box(entry_kind, version, 0, struct.pack(">H", i) + payload[2:]) for i in ids)
    iinf = full_box(b"iinf", 1, 0, struct.pack(">I", count) + entries)

    start, end = children[b"iprp"]
    properties = dict((kind, (s, e)) for kind, s, e in boxes(data, start, end))
    ipco = data[properties[b"ipco"][0] - 8:properties[b"ipco"][1]]
    ma_start, _ = properties[b"ipma"]
    ma_version, ma_flags = data[ma_start], int.from_bytes(data[ma_start + 1:ma_start + 4], "big")
    at = ma_start + 8 + (2 if ma_version < 1 else 4)
    n = data[at]
    width_bytes = 2 if ma_flags & 1 else 1
    associations = data[at + 1:at + 1 + n * width_bytes]
    ipma = full_box(b"ipma", 1, ma_flags, struct.pack(">I", count)
                    + b"".join(struct.pack(">IB", i, n) + associations for i in ids))
    iprp = box(b"iprp", ipco + ipma)
    pitm = full_box(b"pitm", 0, 0, struct.pack(">H", first))
    hdlr = data[children[b"hdlr"][0] - 8:children[b"hdlr"][1]]

    def iloc(shift):
        extents = locations[first]
        entry = struct.pack(">H", len(extents)) + b"".join(
            struct.pack(">II", offset + shift, length) for offset, length in extents)
        return full_box(b"iloc", 2, 0, struct.pack(">HI", 0x4400, count)
                        + b"".join(struct.pack(">IHH", i, 0, 0) + entry for i in ids))

    def meta_box(shift):
        return full_box(b"meta", 0, 0, hdlr + pitm + iloc(shift) + iinf + iprp)

    shift = len(meta_box(0)) - (meta[2] - meta[1] + 8)
    out = b""
    for kind, start, end in top:
        out += meta_box(shift) if kind == b"meta" else data[start - 8:start] + data[start:end]
    open(target, "wb").write(out)


if __name__ == "__main__":
    main()
