#!/usr/bin/env python3
"""Builds the program's icon from its text picture: 16-colour images, one per size, in one .ico.

usage: make-icon.py SOURCE.txt OUT.ico     writes OUT.ico
       make-icon.py --check SOURCE.txt ICO  exits 1 when ICO is not what SOURCE.txt gives
"""
import struct
import sys

# The 16 colours of the Windows standard palette, in their usual order.
STANDARD = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]


def parse(text):
    colours, images, rows, size = {}, [], None, 0
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        if line.startswith("palette "):
            for item in line.split()[1:]:
                char, rgb = item.split("=")
                colours[char] = STANDARD.index(int(rgb, 16))
        elif line.startswith("size "):
            size, rows = int(line.split()[1]), []
            images.append((size, rows))
        else:
            if len(line) != size:
                raise ValueError(f"row of {len(line)} pixels in a {size} x {size} image: {line}")
            rows.append(line)
    for size, rows in images:
        if len(rows) != size:
            raise ValueError(f"{len(rows)} rows in a {size} x {size} image")
    return colours, images


def image_bytes(size, rows, colours):
    """A BITMAPINFOHEADER, the palette, the 4-bit colour rows and the 1-bit mask, bottom up."""
    colour_stride = (size * 4 + 31) // 32 * 4
    mask_stride = (size + 31) // 32 * 4
    colour, mask = bytearray(), bytearray()
    for row in reversed(rows):
        line = bytearray(colour_stride)
        bits = bytearray(mask_stride)
        for x, char in enumerate(row):
            index = 0 if char == "." else colours[char]
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if char == ".":
                bits[x // 8] |= 0x80 >> (x % 8)
        colour += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(colour) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0)
                       for c in STANDARD)
    return header + palette + bytes(colour) + bytes(mask)


def build(text):
    colours, images = parse(text)
    bodies = [image_bytes(size, rows, colours) for size, rows in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, _), body in zip(images, bodies):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(body), offset)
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
