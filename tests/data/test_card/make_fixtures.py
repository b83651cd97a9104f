#!/usr/bin/env python3
"""Writes the test card's small pictures, bitmap font and sounds into this folder.

The files are checked in; run this again only to change them. Standard library only.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a), y = 0 at the top row."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


def write_wav(name, seconds, freq, volume):
    rate = 22050
    n = int(rate * seconds)
    frames = b"".join(
        struct.pack("<h", int(volume * 32767 * math.sin(2 * math.pi * freq * i / rate)))
        for i in range(n))
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(frames))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + frames)


# A 5 x 7 font, one string of 7 rows per glyph.
GLYPHS = {
    "0": "01110 10001 10011 10101 11001 10001 01110",
    "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111",
    "3": "11110 00001 00001 01110 00001 00001 11110",
    "4": "00010 00110 01010 10010 11111 00010 00010",
    "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110",
    "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110",
    "9": "01110 10001 10001 01111 00001 00010 01100",
    "A": "01110 10001 10001 11111 10001 10001 10001",
    "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110",
    "D": "11100 10010 10001 10001 10001 10010 11100",
    "E": "11111 10000 10000 11110 10000 10000 11111",
    "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111",
    "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110",
    "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001",
    "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001",
    "N": "10001 10001 11001 10101 10011 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110",
    "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101",
    "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110",
    "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110",
    "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010",
    "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100",
    "Z": "11111 00001 00010 00100 01000 10000 11111",
    ":": "00000 01100 01100 00000 01100 01100 00000",
    "-": "00000 00000 00000 11111 00000 00000 00000",
    " ": "00000 00000 00000 00000 00000 00000 00000",
}
SCALE = 2
GW, GH = 5 * SCALE, 7 * SCALE
COLS = 8


def font():
    chars = sorted(GLYPHS)
    rows = (len(chars) + COLS - 1) // COLS
    cell_w, cell_h = GW + 2, GH + 2
    page_w, page_h = 128, 128
    assert COLS * cell_w <= page_w and rows * cell_h <= page_h
    where = {}
    for i, ch in enumerate(chars):
        where[ch] = (1 + (i % COLS) * cell_w, 1 + (i // COLS) * cell_h)

    def pixel(x, y):
        for ch, (gx, gy) in where.items():
            if gx <= x < gx + GW and gy <= y < gy + GH:
                bits = GLYPHS[ch].split()[(y - gy) // SCALE]
                if bits[(x - gx) // SCALE] == "1":
                    return (255, 255, 255, 255)
        return (255, 255, 255, 0)

    write_png("card_font.png", page_w, page_h, pixel)
    lines = [
        'info face="CardFont" size=%d bold=0 italic=0 charset="" unicode=0 stretchH=100 '
        'smooth=0 aa=1 padding=0,0,0,0 spacing=2,2' % GH,
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0"
        % (GH + 4, GH + 2, page_w, page_h),
        'page id=0 file="card_font.png"',
        "chars count=%d" % len(chars),
    ]
    for ch in chars:
        x, y = where[ch]
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=2 "
                     "xadvance=%d page=0 chnl=15" % (ord(ch), x, y, GW, GH, GW + SCALE))
    with open(os.path.join(HERE, "card_font.fnt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def ship(x, y):
    # A arrow-head pointing up, orange body with a light rim, transparent around it.
    cx = 23.5
    half = (y + 1) * 0.5  # wider towards the bottom
    d = abs(x - cx)
    if y < 44 and d <= half:
        if d >= half - 2 or y >= 41:
            return (255, 240, 200, 255)
        return (240, 120 + y * 2, 40, 255)
    return (0, 0, 0, 0)


def bar(x, y):
    if y < 2 or y >= 18 or x < 2 or x >= 238:
        return (255, 255, 255, 255)
    t = x / 239.0
    return (int(60 + 195 * t), int(220 - 40 * t), 60, 255)


def button(x, y):
    # A rounded blue pill.
    w, h, r = 120, 48, 20
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    shade = 200 - y * 2
    return (40, 90, shade, 255)


if __name__ == "__main__":
    font()
    write_png("card_ship.png", 48, 48, ship)
    write_png("card_bar.png", 240, 20, bar)
    write_png("card_button.png", 120, 48, button)
    write_wav("card_click.wav", 0.06, 880, 0.3)
    write_wav("card_music.wav", 1.0, 220, 0.1)
