#!/usr/bin/env python3
"""Draws the application icon (a page being squeezed) into ui/skarvel.ico:
32 x 32 and 16 x 16 pixels, 16 colours."""
import struct
import sys

# The standard 16-colour palette, as blue, green, red, 0.
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
    (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
    (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
BLACK, GREY, WHITE, BLUE, DARK_BLUE, RED = 0, 8, 15, 9, 1, 12


def draw(size):
    """Returns rows of palette indices (None: transparent), top row first."""
    if size == 16:
        return halve(draw(32))
    s = 1.0
    px = [[None] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), max(int(y0 * s) + 1, int(y1 * s))):
            for x in range(int(x0 * s), max(int(x0 * s) + 1, int(x1 * s))):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = colour

    # The page, with its corner folded.
    rect(8, 2, 25, 30, BLACK)
    rect(9, 3, 24, 29, WHITE)
    for i in range(6):
        rect(19 + i, 2, 25, 3 + i, None)
        rect(19 + i, 3 + i, 20 + i, 4 + i, BLACK)
    rect(19, 3, 20, 9, BLACK)
    rect(19, 8, 25, 9, BLACK)
    # Lines of markup.
    for y, x1 in ((11, 21), (14, 18), (17, 22), (20, 17), (23, 20), (26, 15)):
        rect(11, y, x1, y + 1.5, DARK_BLUE if y % 2 else BLUE)
    # Two red arrows pressing the page together from the sides.
    for side in (0, 1):
        for i in range(4):
            x = 4 - i if side == 0 else 27 + i
            rect(x, 16 - i, x + 1, 17 + i, RED)
        rect(0 if side == 0 else 28, 15.5, 4 if side == 0 else 32, 17.5, RED)
    return px


def halve(px):
    """Each 2 x 2 block becomes its most telling colour."""
    rank = {BLACK: 0, RED: 1, DARK_BLUE: 2, BLUE: 3, WHITE: 4, None: 5}
    return [[min((px[2 * y + dy][2 * x + dx] for dy in (0, 1) for dx in (0, 1)),
                 key=lambda c: rank.get(c, 4))
             for x in range(len(px) // 2)] for y in range(len(px) // 2)]


def image(size):
    px = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    xor = b""
    and_mask = b""
    for row in reversed(px):
        line = bytearray()
        for x in range(0, size, 2):
            a = row[x] if row[x] is not None else 0
            b = row[x + 1] if row[x + 1] is not None else 0
            line.append((a << 4) | b)
        xor += bytes(line).ljust((len(line) + 3) // 4 * 4, b"\0")
        bits = 0
        mask = bytearray()
        for x in range(size):
            bits = (bits << 1) | (1 if row[x] is None else 0)
            if x % 8 == 7:
                mask.append(bits)
                bits = 0
        and_mask += bytes(mask).ljust((len(mask) + 3) // 4 * 4, b"\0")
    return header + palette + xor + and_mask


def main(path):
    images = [(32, image(32)), (16, image(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ui/skarvel.ico")
