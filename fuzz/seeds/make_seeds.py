#!/usr/bin/env python3
"""Writes small seed inputs for the fuzz targets, byte by byte, so that each field is known:
BMP files of every header size and pixel layout in use, icons with a bitmap and a PNG entry,
GIF pictures still and animated, grey JPEG pictures of flat blocks, and the EXIF blocks that
cameras write (APP1 payloads), also inside a JPEG. The pixel data is deliberately tiny; some
files claim more than they hold, as damaged files do. Run it from this folder; it rewrites
the folders bmp/, ico/, gif/, jpeg/ and exif/ beside it."""

import os
import struct
import sys
import zlib

# The GIF encoder of the program's own test pictures serves the seeds too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "testpictures"))
from make_testpictures import gif_lzw_uncompressed  # noqa: E402


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- BMP -------------------------------------------------------------------------------

def bmp_rows(width, height, bits, pixel):
    """Bottom-up rows of `pixel(x, y)` values packed at `bits` per pixel, padded to 4 bytes."""
    out = bytearray()
    for y in range(height):
        bitbuf, nbits, row = 0, 0, bytearray()
        for x in range(width):
            value = pixel(x, y)
            if bits < 8:
                bitbuf = (bitbuf << bits) | value
                nbits += bits
                if nbits == 8:
                    row.append(bitbuf)
                    bitbuf, nbits = 0, 0
            else:
                row += value.to_bytes(bits // 8, "little")
        if nbits:
            row.append(bitbuf << (8 - nbits))
        while len(row) % 4:
            row.append(0)
        out += row
    return bytes(out)


def bmp(header, palette=b"", masks=b"", pixels=b"", offset=None):
    body = header + masks + palette
    if offset is None:
        offset = 14 + len(body)
    return b"BM" + struct.pack("<IHHI", 14 + len(body) + len(pixels), 0, 0, offset) + body + pixels


def info_header(size, width, height, bits, compression=0, colours=0, extra=b""):
    base = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, 0, 2835, 2835, colours, 0)
    return (base + extra).ljust(size, b"\0")


def palette(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)


GREY4 = [(0, 0, 0), (85, 85, 85), (170, 170, 170), (255, 255, 255)]


def bmp_seeds(folder):
    w, h = 7, 5
    grad = lambda x, y: (x + y) % 4
    write(folder, "pal1.bmp", bmp(info_header(40, w, h, 1, colours=2), palette([(0, 0, 0), (255, 255, 255)]),
                                  pixels=bmp_rows(w, h, 1, lambda x, y: (x ^ y) & 1)))
    write(folder, "pal4.bmp", bmp(info_header(40, w, h, 4, colours=4), palette(GREY4), pixels=bmp_rows(w, h, 4, grad)))
    write(folder, "pal8.bmp", bmp(info_header(40, w, h, 8, colours=4), palette(GREY4), pixels=bmp_rows(w, h, 8, grad)))
    write(folder, "pal8-topdown.bmp", bmp(info_header(40, w, -h, 8, colours=4), palette(GREY4),
                                          pixels=bmp_rows(w, h, 8, grad)))
    write(folder, "rgb16-555.bmp", bmp(info_header(40, w, h, 16), pixels=bmp_rows(w, h, 16, lambda x, y: x << 10 | y << 5)))
    write(folder, "rgb24.bmp", bmp(info_header(40, w, h, 24), pixels=bmp_rows(w, h, 24, lambda x, y: x * 30 << 16 | y * 50)))
    write(folder, "rgb32.bmp", bmp(info_header(40, w, h, 32), pixels=bmp_rows(w, h, 32, lambda x, y: x * 30 << 8 | y * 50)))
    masks565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    write(folder, "rgb16-565-bitfields.bmp", bmp(info_header(40, w, h, 16, compression=3), masks=masks565,
                                                 pixels=bmp_rows(w, h, 16, lambda x, y: x << 11 | y << 5)))
    # Masks inside the header: 52 bytes (red, green, blue) and 56 bytes (and alpha).
    write(folder, "rgb16-565-v2header.bmp", bmp(info_header(52, w, h, 16, compression=3, extra=masks565),
                                                pixels=bmp_rows(w, h, 16, lambda x, y: x << 11 | y << 5)))
    argb = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    alpha_pixels = bmp_rows(w, h, 32, lambda x, y: (x * 36) << 24 | y * 50)
    write(folder, "argb32-v3header.bmp", bmp(info_header(56, w, h, 32, compression=3, extra=argb), pixels=alpha_pixels))
    write(folder, "argb32-v4.bmp", bmp(info_header(108, w, h, 32, compression=3, extra=argb + struct.pack("<I", 0x73524742)),
                                       pixels=alpha_pixels))
    write(folder, "pal8-v3header.bmp", bmp(info_header(56, w, h, 8, colours=4), palette(GREY4),
                                           pixels=bmp_rows(w, h, 8, grad)))
    # OS/2: the 12-byte header with 3-byte colours, and the short 16-byte and full 64-byte ones.
    core = struct.pack("<IHHHH", 12, w, h, 1, 8)
    # The 12-byte header has no colour count: the table always has 2 ** bits entries.
    write(folder, "os2-core.bmp", bmp(core, b"".join(struct.pack("<BBB", b, g, r) for r, g, b in GREY4 * 64),
                                      pixels=bmp_rows(w, h, 8, grad)))
    write(folder, "os2v2-16.bmp", bmp(struct.pack("<IiiHH", 16, w, h, 1, 8), palette(GREY4 * 64),
                                      pixels=bmp_rows(w, h, 8, grad)))
    write(folder, "os2v2-64.bmp", bmp(info_header(64, w, h, 8, colours=4), palette(GREY4), pixels=bmp_rows(w, h, 8, grad)))
    v4extra = argb + struct.pack("<I", 0x73524742)
    write(folder, "rgb32-v4.bmp", bmp(info_header(108, w, h, 32, compression=3, extra=v4extra),
                                      pixels=bmp_rows(w, h, 32, lambda x, y: x * 30 << 16 | y * 50)))
    write(folder, "rgb24-v5.bmp", bmp(info_header(124, w, h, 24, extra=v4extra), pixels=bmp_rows(w, h, 24, lambda x, y: x * 30)))
    # Run-length coded: a run, an absolute run, a delta, the end of a line and of the picture.
    rle8 = bytes([3, 1, 0, 3, 2, 3, 1, 0, 0, 2, 1, 1, 0, 0, 5, 2, 0, 1])
    write(folder, "pal8-rle.bmp", bmp(info_header(40, w, h, 8, compression=1, colours=4), palette(GREY4), pixels=rle8))
    rle4 = bytes([4, 0x12, 0, 4, 0x31, 0x20, 0, 0, 3, 0x33, 0, 1])
    write(folder, "pal4-rle.bmp", bmp(info_header(40, w, h, 4, compression=2, colours=4), palette(GREY4), pixels=rle4))
    # Damaged: cut short; headers claiming 65000 x 65000, beyond any machine's memory budget.
    write(folder, "rgb24-short.bmp", bmp(info_header(40, w, h, 24), pixels=bmp_rows(w, h, 24, lambda x, y: x))[:-20])
    write(folder, "claims-65000.bmp", bmp(info_header(40, 65000, 65000, 24), pixels=b"\x80" * 64))
    write(folder, "claims-30000-short.bmp", bmp(info_header(40, 30000, 30000, 24), pixels=b"\x80" * 64))


def regression_seeds(folder):
    # An 8-bit picture with a table of two colours whose pixels use values up to 255.
    w, h = 16, 16
    write(folder, "bmp-index-beyond-table.bmp",
          bmp(info_header(40, w, h, 8, colours=2), palette([(255, 0, 0), (0, 0, 255)]),
              pixels=bmp_rows(w, h, 8, lambda x, y: (x * 16 + y) % 256)))


# ---- ICO -------------------------------------------------------------------------------

def png(width, height, rgba_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def ico(entries):
    """entries: (width, height, colours, bits, data)."""
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for w, h, colours, bits, data in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(e[4] for e in entries)


def ico_bitmap(size, bits, colours, pixel):
    header = info_header(40, size, size * 2, bits, colours=len(colours))
    mask = bmp_rows(size, size, 1, lambda x, y: 1 if x < 2 else 0)
    return header + palette(colours) + bmp_rows(size, size, bits, pixel) + mask


def ico_seeds(folder):
    write(folder, "pal4-16.ico", ico([(16, 16, 4, 4, ico_bitmap(16, 4, GREY4, lambda x, y: (x + y) % 4))]))
    write(folder, "pal8-beyond-table.ico", ico([(8, 8, 2, 8, ico_bitmap(8, 8, GREY4[:2], lambda x, y: x * 32 + y))]))
    rows = [bytes([x * 30, y * 30, 128, 255 if x > 1 else 0] * 1)[0:4] * 1 for y in range(8) for x in range(8)]
    rgba = [b"".join(rows[y * 8:(y + 1) * 8]) for y in range(8)]
    write(folder, "png-and-bitmap.ico", ico([(16, 16, 4, 4, ico_bitmap(16, 4, GREY4, lambda x, y: x % 4)),
                                             (8, 8, 0, 32, png(8, 8, rgba))]))
    write(folder, "png-claims-65000.ico", ico([(0, 0, 0, 32, png(65000, 65000, [b"\0" * 4]))]))


# ---- GIF -------------------------------------------------------------------------------

def gif(width, height, frames, table_flags=0x81, table=bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]),
        transparent=None):
    out = bytearray(b"GIF89a") + struct.pack("<HHBBB", width, height, table_flags, 0, 0) + table
    if len(frames) > 1:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for (x, y, w, h, indices) in frames:
        if transparent is not None:
            out += b"\x21\xF9\x04" + struct.pack("<BHB", (2 << 2) | 1, 5, transparent) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", x, y, w, h, 0) + gif_lzw_uncompressed(indices)
    return bytes(out + b"\x3B")


def gif_frames(width, height, frames):
    """A GIF picture that plays: each frame (x, y, w, h, indices, disposal, local table or None,
    transparent index or None) with its graphic control extension, every delay 0 so that a
    player goes through the frames at once."""
    out = bytearray(b"GIF89a") + struct.pack("<HHBBB", width, height, 0x81, 0, 0)
    out += bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for (x, y, w, h, indices, disposal, local, transparent) in frames:
        flags = (disposal << 2) | (1 if transparent is not None else 0)
        out += b"\x21\xF9\x04" + struct.pack("<BHB", flags, 0, transparent or 0) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", x, y, w, h, 0x81 if local else 0) + (local or b"")
        out += gif_lzw_uncompressed(indices)
    return bytes(out + b"\x3B")


def gif_seeds(folder):
    write(folder, "still.gif", gif(4, 3, [(0, 0, 4, 3, [(i % 4) for i in range(12)])]))
    write(folder, "transparent-anim.gif", gif(4, 4, [(0, 0, 4, 4, [0] * 8 + [1] * 8), (1, 1, 2, 2, [2, 3, 3, 2])],
                                              transparent=0))
    write(folder, "frame-outside-screen.gif", gif(4, 4, [(3, 3, 4, 4, [1] * 16)]))
    write(folder, "no-table.gif", gif(2, 2, [(0, 0, 2, 2, [1, 2, 3, 0])], table_flags=0, table=b""))
    write(folder, "claims-65000.gif", gif(65000, 65000, [(0, 0, 2, 2, [1, 2, 3, 0])]))
    # Every disposal: kept, back to the background, back to the previous frame; a frame of its
    # own colours, a see-through one, and one that reaches beyond the screen.
    write(folder, "frames-disposals.gif", gif_frames(6, 5, [
        (0, 0, 6, 5, [(i % 4) for i in range(30)], 1, None, None),
        (1, 1, 3, 2, [1, 2, 3, 0, 1, 2], 2, bytes([10, 20, 30, 200, 100, 50, 0, 255, 255, 90, 90, 90]), 0),
        (2, 0, 4, 4, [3] * 16, 3, None, 3),
        (4, 3, 4, 4, [2] * 16, 0, None, None),
    ]))


# ---- JPEG ------------------------------------------------------------------------------

class BitWriter:
    def __init__(self):
        self.out, self.bits, self.nbits = bytearray(), 0, 0

    def put(self, value, count):
        for i in reversed(range(count)):
            self.bits = (self.bits << 1) | ((value >> i) & 1)
            self.nbits += 1
            if self.nbits == 8:
                self.out.append(self.bits)
                if self.bits == 0xFF:
                    self.out.append(0)  # byte stuffing
                self.bits, self.nbits = 0, 0

    def flush(self):
        while self.nbits:
            self.put(1, 1)
        return bytes(self.out)


# The usual luminance DC table: code lengths per category 0..11.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_CODES = [(0b00, 2), (0b010, 3), (0b011, 3), (0b100, 3), (0b101, 3), (0b110, 3), (0b1110, 4), (0b11110, 5),
            (0b111110, 6), (0b1111110, 7), (0b11111110, 8), (0b111111110, 9)]


def grey_jpeg(width, height, block_level):
    """A baseline grey JPEG whose 8 x 8 blocks are flat, at level `block_level(bx, by)` (0..255):
    each block is its DC coefficient and an end of block."""
    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload
    out = b"\xff\xd8"
    out += segment(0xDB, b"\x00" + b"\x01" * 64)  # every quantiser 1
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
    out += segment(0xC4, b"\x00" + bytes(DC_BITS) + bytes(range(12)))
    out += segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")  # AC: only the end of block, code 0
    out += segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    writer, previous = BitWriter(), 0
    for by in range((height + 7) // 8):
        for bx in range((width + 7) // 8):
            dc = 8 * (block_level(bx, by) - 128)
            diff, previous = dc - previous, dc
            category = abs(diff).bit_length()
            writer.put(*DC_CODES[category])
            if category:
                writer.put(diff if diff > 0 else diff + (1 << category) - 1, category)
            writer.put(0, 1)  # end of block
    return out + writer.flush() + b"\xff\xd9"


def jpeg_seeds(folder):
    data = grey_jpeg(24, 16, lambda bx, by: 40 + 60 * bx + 30 * by)
    write(folder, "grey-blocks.jpg", data)
    sof = data.index(b"\xff\xc0")
    claims = bytearray(data)
    claims[sof + 5:sof + 9] = struct.pack(">HH", 30000, 30000)
    write(folder, "claims-30000.jpg", bytes(claims))
    write(folder, "cut-short.jpg", data[:len(data) * 2 // 3])
    write(folder, "header-only.jpg", data[:data.index(b"\xff\xda")])
    block = exif_block("<", 6, 24, 16)
    write(folder, "turned-exif.jpg", data[:2] + b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block + data[2:])
    # The EXIF block behind many segments that are not read: empty ones, and profile chunks.
    empty = b"\xff\xe1\x00\x02" * 100
    chunk = b"ICC_PROFILE\0\x01\x01" + bytes(16)
    padded = empty + b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block + empty
    padded += (b"\xff\xe2" + struct.pack(">H", len(chunk) + 2) + chunk) * 3
    write(folder, "padded-segments.jpg", data[:2] + padded + data[2:])


# ---- EXIF ------------------------------------------------------------------------------

def exif_block(order, orientation, width, height, exif_ifd=None):
    """An EXIF block in byte order `order` ("<" Intel, ">" Motorola): IFD0 with the orientation
    and the Exif IFD's offset, the Exif IFD with the date taken and the pixel size."""
    def entry(tag, kind, count, value, length):
        return struct.pack(order + "HHI", tag, kind, count) + struct.pack(order + ("H2x" if length == 2 else "I"), value)
    exif_at = 8 + 2 + 2 * 12 + 4 if exif_ifd is None else exif_ifd
    date_at = 8 + 2 + 2 * 12 + 4 + 2 + 3 * 12 + 4
    tiff = (b"II" if order == "<" else b"MM") + struct.pack(order + "HI", 42, 8)
    tiff += struct.pack(order + "H", 2) + entry(0x0112, 3, 1, orientation, 2) + entry(0x8769, 4, 1, exif_at, 4)
    tiff += struct.pack(order + "I", 0)
    tiff += struct.pack(order + "H", 3) + entry(0x9003, 2, 20, date_at, 4)
    tiff += entry(0xA002, 4, 1, width, 4) + entry(0xA003, 3, 1, height, 2) + struct.pack(order + "I", 0)
    return b"Exif\0\0" + tiff + b"2021:07:14 09:30:00\0"


def exif_seeds(folder):
    write(folder, "intel-turned.exif", exif_block("<", 6, 4000, 3000))
    write(folder, "motorola-mirrored.exif", exif_block(">", 7, 640, 480))
    # Offsets that point back into IFD0 and beyond the end, as damaged blocks do.
    write(folder, "exif-ifd-is-ifd0.exif", exif_block("<", 8, 16, 16, exif_ifd=8))
    write(folder, "exif-ifd-beyond.exif", exif_block(">", 3, 16, 16, exif_ifd=0xFFFFFFF0))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    bmp_seeds(os.path.join(here, "bmp"))
    ico_seeds(os.path.join(here, "ico"))
    gif_seeds(os.path.join(here, "gif"))
    regression_seeds(os.path.join(here, "..", "regressions"))
    jpeg_seeds(os.path.join(here, "jpeg"))
    exif_seeds(os.path.join(here, "exif"))
