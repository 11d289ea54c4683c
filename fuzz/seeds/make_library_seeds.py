#!/usr/bin/env python3
"""Writes small seed inputs for the fuzz targets of the kinds read through their own libraries:
HEIC and AVIF made by heif-enc, JPEG XL by cjxl, WebP by cwebp, from tiny PNG and TIFF pictures
written here byte by byte; beside them, hostile variants: headers claiming 65535 x 65535 pixels,
files cut short, and an animated WebP; HEIC grids of tiles (one naming 10,000 tiles) laid out by
tests/support/heic_grid.py, photos whose EXIF block holds a thumbnail, animated JPEG XL (one of
10,000 frames, one cut short among its frames); TIFFs of each coding the TIFF decoder reads (16 bits,
CMYK, tiles, an orientation, reduced copies as SubIFDs and as later directories, a long chain of
them); animated PNGs (frames that blend, dispose, move on the canvas, one claiming more than it).
Run it from this folder; it rewrites the folders heif/, jxl/, raster/, tiff/ and apng/ beside it.
The encoders are Debian's (libheif-examples, libjxl-tools, webp, and cjpeg of libjpeg-turbo-progs
for the thumbnails)."""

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


def tiff_pages(pages, sub_ifds=False):
    """A little-endian TIFF of `pages`, each (width, height, samples, bits, photometric, tiled,
    orientation, reduced): the first is the page, the others its reduced copies, as SubIFDs of the
    first or as the directories after it. Pixels of a plain gradient, uncompressed, one strip or
    16 x 16 tiles."""
    out = bytearray(b"II*\0" + bytes(4))
    layouts = []
    for width, height, spp, bits, photometric, tiled, orientation, reduced in pages:
        sample = bits // 8
        if tiled:
            across, down = (width + 15) // 16, (height + 15) // 16
            block = 16 * 16 * spp * sample
            pieces = [bytes((i * 7 + t * 13) % 256 for i in range(block)) for t in range(across * down)]
        else:
            # A page that claims more than a seed should hold keeps a few bytes: a hostile claim.
            length = width * height * spp * sample
            pieces = [bytes((i * 5) % 256 for i in range(length if length <= 1 << 20 else 64))]
        at = []
        for piece in pieces:
            at.append(len(out))
            out += piece
        bits_at = len(out)
        out += struct.pack("<" + "H" * spp, *([bits] * spp))
        layouts.append((width, height, spp, bits, photometric, tiled, orientation, reduced, at, [len(p) for p in pieces], bits_at))
    ifd_at = []
    # Directories last: each one's size is known, so the next one's place is too.
    position = len(out) + (len(out) & 1)
    out += bytes(position - len(out))
    # Room for 16 entries, then the tile or strip offsets and byte counts.
    sizes = [2 + 12 * 16 + 4 + 8 * (len(layout[8]) + 2) for layout in layouts]
    for size in sizes:
        ifd_at.append(position)
        position += size
    for index, (width, height, spp, bits, photometric, tiled, orientation, reduced, at, counts, bits_at) in enumerate(layouts):
        start = ifd_at[index]
        out += bytes(start - len(out))
        arrays_at = start + 2 + 12 * 16 + 4
        offsets_at, counts_at = arrays_at, arrays_at + 4 * len(at)
        entries = [(254, 4, 1, struct.pack("<I", 1 if reduced else 0)), (256, 4, 1, struct.pack("<I", width)),
                   (257, 4, 1, struct.pack("<I", height)),
                   (258, 3, spp, struct.pack("<I", bits_at) if spp > 2 else struct.pack("<HH", bits, bits if spp == 2 else 0)),
                   (259, 3, 1, struct.pack("<HH", 1, 0)), (262, 3, 1, struct.pack("<HH", photometric, 0)),
                   (274, 3, 1, struct.pack("<HH", orientation, 0)), (277, 3, 1, struct.pack("<HH", spp, 0)),
                   (284, 3, 1, struct.pack("<HH", 1, 0))]
        table = lambda values: struct.pack("<I", values[0]) if len(values) == 1 else None
        offset_value = table(at) or struct.pack("<I", offsets_at)
        count_value = table(counts) or struct.pack("<I", counts_at)
        if tiled:
            entries += [(322, 3, 1, struct.pack("<HH", 16, 0)), (323, 3, 1, struct.pack("<HH", 16, 0)),
                        (324, 4, len(at), offset_value), (325, 4, len(at), count_value)]
        else:
            entries += [(273, 4, 1, offset_value), (278, 4, 1, struct.pack("<I", height)), (279, 4, 1, count_value)]
        if photometric == 5:
            entries.append((332, 3, 1, struct.pack("<HH", 1, 0)))
        if index == 0 and sub_ifds and len(layouts) > 1:
            entries.append((330, 4, 1, struct.pack("<I", ifd_at[1])))
        entries.sort()
        entries = entries[:16]
        out += struct.pack("<H", len(entries))
        for tag, kind, count, value in entries:
            out += struct.pack("<HHI", tag, kind, count) + value
        chained = not sub_ifds and index + 1 < len(layouts)
        out += struct.pack("<I", ifd_at[index + 1] if chained else 0)
        out += bytes(12 * (16 - len(entries)))
        out += b"".join(struct.pack("<I", a) for a in at) + b"".join(struct.pack("<I", c) for c in counts)
        out += bytes(start + sizes[index] - len(out))
    out[4:8] = struct.pack("<I", ifd_at[0])
    return bytes(out)


def apng(frames, canvas=(16, 12)):
    """An animated PNG of `frames`, each (width, height, x, y, dispose, blend, alpha): the first is
    the picture's own data, the others follow it in frame data chunks."""
    out = b""
    sequence = 0
    for index, (width, height, x, y, dispose, blend, alpha) in enumerate(frames):
        still = png(width, height, alpha=alpha)
        data = still[33:-12]  # its one data chunk
        data = data[8:-4]
        if index == 0:
            header = struct.pack(">IIBBBBB", canvas[0], canvas[1], 8, 6 if alpha else 2, 0, 0, 0)
            out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"acTL", struct.pack(">II", len(frames), 0))
        control = struct.pack(">IIIIIHHBB", sequence, width, height, x, y, 5, 100, dispose, blend)
        sequence += 1
        out += png_chunk(b"fcTL", control)
        if index == 0:
            out += png_chunk(b"IDAT", data)
        else:
            out += png_chunk(b"fdAT", struct.pack(">I", sequence) + data)
            sequence += 1
    return out + png_chunk(b"IEND", b"")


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
    for folder in ("heif", "jxl", "raster", "tiff", "apng"):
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
        apng_seeds = os.path.join(here, "apng")
        write(apng_seeds, "two-frames.png", apng([(16, 12, 0, 0, 0, 0, False), (16, 12, 0, 0, 0, 0, False)]))
        write(apng_seeds, "blend-dispose.png", apng([(16, 12, 0, 0, 1, 0, True), (8, 6, 4, 3, 2, 1, True),
                                                     (6, 4, 10, 8, 0, 1, True)]))
        write(apng_seeds, "frame-beyond-canvas.png", apng([(16, 12, 0, 0, 0, 0, False), (40, 40, 12, 10, 0, 0, False)]))
        write(apng_seeds, "cut-short.png", apng([(16, 12, 0, 0, 0, 0, False)] * 3)[:300])

        tiff_seeds = os.path.join(here, "tiff")
        write(tiff_seeds, "rgb16.tif", tiff_pages([(9, 7, 3, 16, 2, False, 1, False)]))
        write(tiff_seeds, "cmyk.tif", tiff_pages([(9, 7, 4, 8, 5, False, 1, False)]))
        write(tiff_seeds, "tiles-turned.tif", tiff_pages([(20, 18, 3, 8, 2, True, 6, False)]))
        write(tiff_seeds, "grey-tiles.tif", tiff_pages([(17, 33, 1, 8, 1, True, 8, False)]))
        levels = [(32, 24, 3, 8, 2, False, 1, False), (16, 12, 3, 8, 2, False, 1, True), (8, 6, 3, 8, 2, False, 1, True)]
        write(tiff_seeds, "reduced-subifd.tif", tiff_pages(levels[:2], sub_ifds=True))
        write(tiff_seeds, "reduced-chain.tif", tiff_pages(levels))
        write(tiff_seeds, "long-chain.tif", tiff_pages(levels[:1] + [(2, 2, 3, 8, 2, False, 1, True)] * 200))
        write(tiff_seeds, "reduced-claims-65535.tif",
              tiff_pages([levels[0], (65535, 65535, 3, 8, 2, False, 1, True)]))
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
