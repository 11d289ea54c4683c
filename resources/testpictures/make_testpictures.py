#!/usr/bin/env python3
"""Writes the small test pictures of this folder byte by byte, so that each field is known:
an animated GIF with a transparent colour, a placeable WMF and an EMF. Run it from this folder."""

import struct


def gif_lzw_uncompressed(indices, min_code_size=2):
    # Codes of a fixed width: a clear code before every pair keeps the table from growing.
    clear, eoi = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    codes = []
    for i in range(0, len(indices), 2):
        codes.append(clear)
        codes.extend(indices[i:i + 2])
    codes.append(eoi)
    bits, nbits, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    data = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        data += bytes([len(chunk)]) + chunk
    return bytes(data + b"\x00")


def animated_gif():
    """8x8, two frames of 100 ms; index 0 (magenta) is transparent; the left half is
    transparent in both frames, the right half red in the first and blue in the second."""
    w = h = 8
    palette = bytes([255, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0x80 | 0x01, 0, 0)  # global table of 4 colours
    out += palette
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for colour in (1, 3):
        out += b"\x21\xF9\x04" + struct.pack("<BHB", (2 << 2) | 1, 10, 0) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        indices = [0 if x < w // 2 else colour for y in range(h) for x in range(w)]
        out += gif_lzw_uncompressed(indices)
    out += b"\x3B"
    return bytes(out)


def wmf_record(function, *params):
    return struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dh" % len(params), *params)


def placeable_wmf():
    """200 x 100 pixels at 96 per inch (3000 x 1500 units at 1440 per inch): a red rectangle
    over the right half; the left half is not painted."""
    records = b"".join([
        wmf_record(0x020B, 0, 0),  # SETWINDOWORG y, x
        wmf_record(0x020C, 1500, 3000),  # SETWINDOWEXT y, x
        struct.pack("<IHHIH", 7, 0x02FC, 0, 0x000000FF, 0),  # CREATEBRUSHINDIRECT solid red
        wmf_record(0x012D, 0),  # SELECTOBJECT
        wmf_record(0x041B, 1500, 3000, 0, 1500),  # RECTANGLE bottom, right, top, left
        wmf_record(0x0000),  # EOF
    ])
    total_words = 9 + len(records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, total_words, 1, 7, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 3000, 1500, 1440, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + records


def emf():
    """A frame of 52.91 x 26.45 mm (200 x 100 pixels at 96 per inch): a blue rectangle over
    the right half of a 200 x 100 reference device."""
    records = [
        struct.pack("<IIIIII", 39, 24, 1, 0, 0x00FF0000, 0),  # CREATEBRUSHINDIRECT solid blue
        struct.pack("<III", 37, 12, 1),  # SELECTOBJECT
        struct.pack("<IIiiii", 43, 24, 100, 0, 199, 99),  # RECTANGLE
        struct.pack("<IIIII", 14, 20, 0, 16, 20),  # EOF
    ]
    body = b"".join(records)
    size = 88 + len(body)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, 199, 99, 0, 0, 5291, 2645,
                         0x464D4520, 0x10000, size, len(records) + 1, 2, 0, 0, 0, 0,
                         1920, 1080, 508, 286)
    return header + body


if __name__ == "__main__":
    for name, data in (("animated.gif", animated_gif()), ("halfred.wmf", placeable_wmf()),
                       ("halfblue.emf", emf())):
        with open(name, "wb") as f:
            f.write(data)
