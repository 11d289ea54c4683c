#!/usr/bin/env python3
# Run from this folder to draw the XPM pictures anew: python3 draw_glyphs.py
# Draws the program's small pictures and writes them as XPM text in headers that the program includes.
import sys

def xpm(name, w, h, rows, palette):
    out = [f"/* XPM */", "// The picture's rows stay one per line.", "// clang-format off", f"static const char *const {name}[] = {{", f'"{w} {h} {len(palette)} 1",']
    for ch, col in palette.items():
        out.append(f'"{ch} c {col}",')
    for i, r in enumerate(rows):
        assert len(r) == w, (name, i, len(r))
        out.append(f'"{r}"' + ("," if i < h - 1 else ""))
    out.append("};")
    open(f"{name}.xpm.h", "w").write("\n".join(out) + "\n")

def canvas(w, h, c="."):
    return [[c] * w for _ in range(h)]

def rect(cv, x0, y0, x1, y1, c, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge: cv[y][x] = c
            elif fill: cv[y][x] = fill

def rows(cv): return ["".join(r) for r in cv]

# Folder body shared by the button glyphs: 16x16, bottom-left pixel transparent.
def folder16():
    cv = canvas(16, 16)
    rect(cv, 1, 3, 6, 5, "k", "y")
    rect(cv, 1, 5, 14, 13, "k", "y")
    return cv

root = folder16()
for i in range(8):  # a backslash across the folder
    root[3 + i + 1][4 + i] = "r"; root[3 + i + 1][5 + i] = "r"
xpm("btnracine", 16, 16, rows(root), {".": "#C0C0C0", "k": "#000000", "y": "#FFFF80", "r": "#C00000"})

up = folder16()
for i in range(6):  # arrow shaft from the lower right towards the upper left
    up[12 - i][12 - i] = "b"; up[12 - i][11 - i] = "b"
for x in range(6, 10): up[6][x] = "b"
for y in range(6, 10): up[y][6] = "b"
xpm("btnprecrep", 16, 16, rows(up), {".": "#C0C0C0", "k": "#000000", "y": "#FFFF80", "b": "#0000C0"})

# Bin: 32x32 grey waste bin.
bin_ = canvas(32, 32)
rect(bin_, 6, 5, 25, 7, "k", "g")      # lid
rect(bin_, 13, 3, 18, 5, "k", "g")     # handle
rect(bin_, 8, 8, 23, 29, "k", "l")     # body
for x in (11, 15, 19):
    for y in range(10, 28): bin_[y][x] = "d"
xpm("bin", 32, 32, rows(bin_), {".": "None", "k": "#000000", "g": "#808080", "l": "#C0C0C0", "d": "#606060"})

# Hand cursor: a flat open hand, hot spot top-left.
hand = canvas(32, 32)
fingers = [(3, 2, 20), (8, 0, 20), (13, 1, 20), (18, 3, 20)]
for x0, y0, y1 in fingers:
    rect(hand, x0, y0, x0 + 4, y1, "k", "w")
rect(hand, 3, 14, 22, 27, "k", "w")
for x0, y0, y1 in fingers:
    for y in range(max(y0 + 1, 14), 21): 
        for x in range(x0 + 1, x0 + 4): hand[y][x] = "w"
for i in range(7):  # thumb
    rect(hand, 22 + i // 2, 14 - i, 24 + i // 2, 16 - i, "k", "w")
for y in range(15, 27):
    for x in range(4, 22): hand[y][x] = "w"
xpm("handflat", 32, 32, rows(hand), {".": "None", "k": "#000000", "w": "#FFFFFF"})

# Program icon: two framed pictures side by side, 16 colours.
icon = canvas(32, 32)
rect(icon, 1, 6, 15, 25, "k", "c")
rect(icon, 16, 6, 30, 25, "k", "c")
for y in range(15, 25):
    for x in range(2, 15):
        if y - 15 >= abs(x - 8) - 2: icon[y][x] = "g"
    for x in range(17, 30):
        if y - 15 >= abs(x - 23) - 1: icon[y][x] = "g"
rect(icon, 4, 9, 6, 11, "y", "y"); rect(icon, 25, 9, 27, 11, "y", "y")
for x in range(12, 21): icon[28][x] = "r"
icon[27][19] = "r"; icon[29][19] = "r"; icon[26][18] = "r"; icon[30][18] = "r"
xpm("brindlewick", 32, 32, rows(icon), {".": "None", "k": "#000000", "c": "#80C0FF", "g": "#008000", "y": "#FFFF00", "r": "#C00000"})

# Drag cursors, hot spot at the top-left corner: an arrow carrying one sheet, or a stack of three.
ARROW = ["k...........", "kk..........", "kwk.........", "kwwk........", "kwwwk.......", "kwwwwk......",
         "kwwwwwk.....", "kwwwwwwk....", "kwwwwwwwk...", "kwwwwwwwwk..", "kwwwwwkkkkk.", "kwwkwwk.....",
         "kwk.kwwk....", "kk..kwwk....", "k....kwwk...", ".....kwwk...", "......kk...."]

def sheet(cv, x, y, w=10, h=12):
    rect(cv, x, y, x + w - 1, y + h - 1, "k", "w")

def drag_cursor(sheets):
    cv = canvas(32, 32)
    for x, y in sheets:
        sheet(cv, x, y)
    for j, r in enumerate(ARROW):
        for i, ch in enumerate(r):
            if ch != ".":
                cv[j][i] = ch
    return cv

xpm("dragsingle", 32, 32, rows(drag_cursor([(12, 16)])), {".": "None", "k": "#000000", "w": "#FFFFFF"})
xpm("dragmulti", 32, 32, rows(drag_cursor([(18, 12), (15, 15), (12, 18)])), {".": "None", "k": "#000000", "w": "#FFFFFF"})
