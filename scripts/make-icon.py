#!/usr/bin/env python3
"""Builds the program's icon from its text picture: one 32-bit image per size, in one .ico.

usage: make-icon.py SOURCE.txt OUT.ico     writes OUT.ico
       make-icon.py --check SOURCE.txt ICO  exits 1 when ICO is not what SOURCE.txt gives

The sizes drawn by hand ("size N" blocks) are taken pixel by pixel; the "draw" sizes are made from
the "shape" lines. An image of 256 pixels is stored as PNG, every other one as a bitmap.
"""
import struct
import sys
import zlib

SAMPLES = 4  # per pixel and axis, for the drawn sizes
UNITS = 32   # the shapes' square


def parse(text):
    colours, blocks, shapes, draw, rows, size = {}, [], [], [], None, 0
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "palette":
            for item in words[1:]:
                char, rgb = item.split("=")
                colours[char] = int(rgb, 16)
        elif words[0] == "shape":
            kind, colour = words[1], words[2]
            if kind == "polygon":
                points = [tuple(float(v) for v in p.split(",")) for p in words[3:]]
                shapes.append((kind, colour, points))
            else:
                shapes.append((kind, colour, [float(v) for v in words[3:]]))
        elif words[0] == "draw":
            draw = [int(v) for v in words[1:]]
        elif words[0] == "size":
            size, rows = int(words[1]), []
            blocks.append((size, rows))
        else:
            if len(line) != size:
                raise ValueError(f"row of {len(line)} pixels in a {size} x {size} image: {line}")
            rows.append(line)
    for size, rows in blocks:
        if len(rows) != size:
            raise ValueError(f"{len(rows)} rows in a {size} x {size} image")
    return colours, blocks, shapes, draw


def inside(shape, x, y):
    kind, _, v = shape
    if kind == "rect":
        return v[0] <= x < v[2] and v[1] <= y < v[3]
    if kind == "circle":
        return (x - v[0]) ** 2 + (y - v[1]) ** 2 <= v[2] ** 2
    # polygon: even-odd rule
    hit = False
    for (x1, y1), (x2, y2) in zip(v, v[1:] + v[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def rgba(colour):
    return (colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF, 255)


def from_block(rows, colours):
    """Rows of RGBA pixels, top first."""
    return [[(0, 0, 0, 0) if c == "." else rgba(colours[c]) for c in row] for row in rows]


def from_shapes(size, shapes, colours):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * UNITS / size
                    y = (py + (sy + 0.5) / SAMPLES) * UNITS / size
                    colour = None
                    for shape in shapes:
                        if inside(shape, x, y):
                            colour = colours[shape[1]]
                    if colour is not None:
                        cr, cg, cb, _ = rgba(colour)
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            n = SAMPLES * SAMPLES
            # Colour averaged over the covered samples, coverage as opacity.
            row.append((r // a, g // a, b // a, a * 255 // n) if a else (0, 0, 0, 0))
        pixels.append(row)
    return pixels


def bitmap(size, pixels):
    """A BITMAPINFOHEADER, the BGRA rows and the 1-bit mask, bottom up."""
    mask_stride = (size + 31) // 32 * 4
    colour, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def png(size, pixels):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def build(text):
    colours, blocks, shapes, draw = parse(text)
    images = {size: from_block(rows, colours) for size, rows in blocks}
    for size in draw:
        images.setdefault(size, from_shapes(size, shapes, colours))
    sizes = sorted(images, reverse=True)
    bodies = [png(s, images[s]) if s >= 256 else bitmap(s, images[s]) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, body in zip(sizes, bodies):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    return out + b"".join(bodies)


def main(argv):
    check = argv[1:2] == ["--check"]
    args = argv[2:] if check else argv[1:]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(args[0], encoding="ascii") as f:
        icon = build(f.read())
    if check:
        with open(args[1], "rb") as f:
            if f.read() != icon:
                print(f"{args[1]} is out of date: run scripts/make-icon.py {args[0]} {args[1]}")
                return 1
        return 0
    with open(args[1], "wb") as f:
        f.write(icon)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
