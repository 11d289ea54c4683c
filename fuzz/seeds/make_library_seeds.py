#!/usr/bin/env python3
"""Writes small seed inputs for the fuzz targets of the kinds read through their own libraries:
HEIC and AVIF made by heif-enc, JPEG XL by cjxl, WebP by cwebp, from tiny PNG and TIFF pictures
written here byte by byte; beside them, hostile variants: headers claiming 65535 x 65535 pixels,
files cut short, and an animated WebP; HEIC grids of tiles (one naming 10,000 tiles) laid out by
tests/support/heic_grid.py, photos whose EXIF block holds a thumbnail, animated JPEG XL (one of
10,000 frames, one cut short among its frames). Run it from this folder; it rewrites the folders
heif/, jxl/ and raster/ beside it. The encoders are Debian's (libheif-examples, libjxl-tools, webp,
and cjpeg of libjpeg-turbo-progs for the thumbnails)."""

import os
import shutil
import struct
import subprocess
import tempfile
import zlib


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, alpha=False):
    """Four quarters of plain colours (a transparent middle with `alpha`)."""
    channels = 4 if alpha else 3
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            right, bottom = x >= width // 2, y >= height // 2
            r, g, b = [(220, 30, 30), (30, 190, 30), (30, 30, 220), (230, 220, 30)][bottom * 2 + right]
            pixel = [r, g, b]
            if alpha:
                middle = width // 4 <= x < 3 * width // 4 and height // 4 <= y < 3 * height // 4
                pixel.append(0 if middle else 255)
            rows += bytes(pixel)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(bytes(rows)))
            + png_chunk(b"IEND", b""))


def png_claiming(data, width, height):
    header = data[12:29]
    header = header[:4] + struct.pack(">II", width, height) + header[12:]
    return data[:12] + header + struct.pack(">I", zlib.crc32(header)) + data[33:]


def tiff(width, height, grey=False, claim=None):
    """An uncompressed little-endian TIFF of one strip."""
    spp = 1 if grey else 3
    pixels = bytes((x * 30 + y * 10) % 256 for y in range(height) for x in range(width) for _ in range(spp))
    w, h = claim or (width, height)
    entries = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1 if grey else 2),
               (273, 4, 1, 0), (277, 3, 1, spp), (278, 4, 1, height), (279, 4, 1, len(pixels))]
    ifd_size = 2 + 12 * len(entries) + 4
    data_at = 8 + ifd_size
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        out += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    return out + struct.pack("<I", 0) + pixels


def heif_claiming(data, width, height):
    out = bytearray(data)
    at = out.find(b"ispe")
    while at >= 0:
        out[at + 8:at + 16] = struct.pack(">II", width, height)
        at = out.find(b"ispe", at + 4)
    return bytes(out)


def jxl_claiming(width, height):
    """A bare code stream whose size header claims the size, with the default metadata."""
    bits, count = 0, 0
    for value, n in [(0, 1), (2, 2), (height - 1, 18), (0, 3), (2, 2), (width - 1, 18), (1, 1)]:
        bits |= value << count
        count += n
    return b"\xff\x0a" + bits.to_bytes(8, "little") + bytes(64)


def apng(frames, width, height):
    """An animated PNG of `frames` plain frames, 20 ms each."""
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    out += png_chunk(b"acTL", struct.pack(">II", frames, 0))
    sequence = 0
    for i in range(frames):
        out += png_chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, width, height, 0, 0, 2, 100, 0, 0))
        sequence += 1
        colour = bytes(((i * 37) % 256, (i * 91) % 256, (i * 13) % 256))
        data = zlib.compress(b"".join(b"\0" + colour * width for _ in range(height)))
        if i == 0:
            out += png_chunk(b"IDAT", data)
        else:
            out += png_chunk(b"fdAT", struct.pack(">I", sequence) + data)
            sequence += 1
    return out + png_chunk(b"IEND", b"")


def jpeg(work, width, height):
    """A JPEG of a plain grey, by cjpeg."""
    ppm = os.path.join(work, "plain.ppm")
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height) + bytes([128]) * (width * height * 3))
    out = os.path.join(work, "plain.jpg")
    with open(out, "wb") as f:
        subprocess.run(["cjpeg", "-quality", "50", ppm], check=True, stdout=f)
    return read(out)


def with_exif_thumbnail(photo, thumbnail):
    """`photo` (a JPEG) with an EXIF block whose IFD1 holds `thumbnail` (a JPEG)."""
    ifd0 = struct.pack("<HHHIHH", 1, 0x0112, 3, 1, 1, 0) + struct.pack("<I", 26)
    ifd1 = struct.pack("<HHHII", 2, 0x0201, 4, 1, 56) + struct.pack("<HHII", 0x0202, 4, 1, len(thumbnail)) \
        + struct.pack("<I", 0)
    exif = b"Exif\0\0" + b"II*\0" + struct.pack("<I", 8) + ifd0 + ifd1 + thumbnail
    return photo[:2] + b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif + photo[2:]


def run(*arguments):
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for folder in ("heif", "jxl", "raster"):
        shutil.rmtree(os.path.join(here, folder), ignore_errors=True)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "source.png")
        with open(source, "wb") as f:
            f.write(png(16, 12))
        alpha = os.path.join(work, "alpha.png")
        with open(alpha, "wb") as f:
            f.write(png(16, 12, alpha=True))

        heif = os.path.join(here, "heif")
        for name, arguments in [("still.heic", ["-q", "50", source]), ("alpha.heic", ["-q", "50", alpha]),
                                ("still.avif", ["-A", "-q", "50", source]), ("alpha.avif", ["-A", "-q", "50", alpha])]:
            out = os.path.join(work, name)
            run("heif-enc", "-o", out, *arguments)
            data = read(out)
            write(heif, name, data)
            write(heif, "claims-65535-" + name, heif_claiming(data, 65535, 65535))
            write(heif, "cut-short-" + name, data[:len(data) * 2 // 3])

        # Grids of tiles, as phones store their photos: four tiles, and one tile named 10,000 times.
        grid = os.path.join(here, "..", "..", "tests", "support", "heic_grid.py")
        tiles = [os.path.join(work, "tile%d.png" % i) for i in range(4)]
        for path in tiles:
            with open(path, "wb") as f:
                f.write(png(64, 64))
        run("heif-enc", "-q", "50", "-o", os.path.join(work, "tiles.heic"), *tiles)
        run("python3", grid, os.path.join(work, "tiles.heic"), os.path.join(heif, "grid.heic"), "2", "2", "120", "120")
        run("heif-enc", "-q", "50", "-o", os.path.join(work, "tile.heic"), tiles[0])
        run("python3", grid, os.path.join(work, "tile.heic"), os.path.join(heif, "grid-10000-tiles.heic"),
            "100", "100", "1600", "1600", "repeat")
        # A camera's photo whose EXIF block holds a thumbnail as large as the photo shown small.
        photo = os.path.join(work, "thumbnailed.jpg")
        with open(photo, "wb") as f:
            f.write(with_exif_thumbnail(jpeg(work, 64, 48), jpeg(work, 32, 24)))
        out = os.path.join(work, "thumbnailed.heic")
        run("heif-enc", "-q", "50", "-o", out, photo)
        write(heif, "exif-thumbnail.heic", read(out))

        jxl = os.path.join(here, "jxl")
        for name, arguments in [("lossy.jxl", [source, "-d", "1"]), ("lossless.jxl", [source, "-d", "0"]),
                                ("alpha.jxl", [alpha, "-d", "1"])]:
            out = os.path.join(work, name)
            run("cjxl", *arguments[:1], out, *arguments[1:])
            data = read(out)
            write(jxl, name, data)
            write(jxl, "cut-short-" + name, data[:len(data) // 2])
        write(jxl, "claims-65535.jxl", jxl_claiming(65535, 65535))
        out = os.path.join(work, "thumbnailed.jxl")
        run("cjxl", photo, out)
        write(jxl, "exif-thumbnail.jxl", read(out))
        for name, frames, side in [("animated.jxl", 3, 8), ("frames-10000.jxl", 10000, 1)]:
            moving = os.path.join(work, name + ".png")
            with open(moving, "wb") as f:
                f.write(apng(frames, side, side))
            out = os.path.join(work, name)
            run("cjxl", moving, out, "-d", "0", "--num_threads=0")
            write(jxl, name, read(out))
        animated = read(os.path.join(jxl, "animated.jxl"))
        write(jxl, "cut-short-animated.jxl", animated[:len(animated) * 3 // 4])

        raster = os.path.join(here, "raster")
        write(raster, "still.png", read(source))
        write(raster, "alpha.png", read(alpha))
        write(raster, "claims-65535.png", png_claiming(read(source), 65535, 65535))
        write(raster, "cut-short.png", read(source)[:60])
        write(raster, "rgb.tif", tiff(9, 7))
        write(raster, "grey.tif", tiff(9, 7, grey=True))
        write(raster, "claims-65535.tif", tiff(9, 7, claim=(65535, 65535)))
        write(raster, "cut-short.tif", tiff(9, 7)[:120])
        for name, arguments in [("lossy.webp", ["-q", "50", source]), ("lossless.webp", ["-lossless", source]),
                                ("alpha.webp", ["-q", "50", alpha])]:
            out = os.path.join(work, name)
            run("cwebp", "-quiet", *arguments, "-o", out)
            write(raster, name, read(out))
        lossy = read(os.path.join(raster, "lossy.webp"))
        write(raster, "cut-short.webp", lossy[:len(lossy) // 2])
        # Two frames of the still one in the animation chunks, on a canvas that claims far more.
        frame = struct.pack("<I", 0)[:3] * 2 + struct.pack("<I", 15)[:3] + struct.pack("<I", 11)[:3] \
            + struct.pack("<I", 50)[:3] + b"\0" + lossy[12:]
        anmf = b"ANMF" + struct.pack("<I", len(frame)) + frame + (b"\0" if len(frame) % 2 else b"")
        for name, (w, h) in [("animated.webp", (16, 12)), ("animated-claims-65535.webp", (65535, 65535))]:
            vp8x = b"VP8X" + struct.pack("<I", 10) + b"\x02\0\0\0" + struct.pack("<I", w - 1)[:3] \
                + struct.pack("<I", h - 1)[:3]
            anim = b"ANIM" + struct.pack("<I", 6) + bytes(6)
            body = b"WEBP" + vp8x + anim + anmf + anmf
            write(raster, name, b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main()
