#!/usr/bin/env python3
"""Writes the small engine test fixtures: a ten-digit bitmap font and a file
that claims to be a PNG but is not. Run from this folder."""
import struct
import zlib


def png(path, w, h, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


# Each digit is a solid white 5 x 10 block in a 6-pixel cell of a 64 x 16 page.
png("digits.png", 64, 16,
    lambda x, y: (255, 255, 255, 255) if y < 10 and x < 60 and x % 6 < 5 else (0, 0, 0, 0))

lines = [
    'info face="Digits Test" size=10 bold=0 italic=0 charset="" unicode=1 stretchH=100 '
    'smooth=0 aa=1 padding=0,0,0,0 spacing=1,1',
    "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1 packed=0",
    'page id=0 file="digits.png"',
    "chars count=11",
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15",
]
for i in range(10):
    lines.append("char id=%d x=%d y=0 width=5 height=10 xoffset=0 yoffset=1 xadvance=6 "
                 "page=0 chnl=15" % (48 + i, 6 * i))
lines += ["kernings count=1", "kerning first=49 second=49 amount=-2"]
with open("digits.fnt", "w") as f:
    f.write("\n".join(lines) + "\n")

with open("broken.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\nthis is not a picture\n")
