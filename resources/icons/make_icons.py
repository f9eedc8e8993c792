#!/usr/bin/env python3
"""Draws the agent's icons (107 large, 108 small) as 32-bit .ico files.

A battery outline with a charge bar: the suite's power-mode mark. Run it
after changing the drawing; the .ico files are committed.
"""
import struct
import sys


def pixel(x, y, size):
    s = size / 32.0
    body = (4 * s <= x < 26 * s) and (9 * s <= y < 23 * s)
    inner = (6 * s <= x < 24 * s) and (11 * s <= y < 21 * s)
    tip = (26 * s <= x < 29 * s) and (13 * s <= y < 19 * s)
    charge = (8 * s <= x < 18 * s) and (13 * s <= y < 19 * s)
    if charge:
        return (0x2E, 0xB8, 0x4C, 0xFF)  # BGRA green
    if (body and not inner) or tip:
        return (0x40, 0x40, 0x40, 0xFF)
    return (0, 0, 0, 0)


def image(size):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        rows.append(b''.join(bytes(pixel(x, y, size)) for x in range(size)))
    mask_row = b'\0' * (((size + 31) // 32) * 4)
    return header + b''.join(rows) + mask_row * size


def ico(sizes):
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


if __name__ == '__main__':
    folder = sys.argv[1] if len(sys.argv) > 1 else '.'
    with open(f'{folder}/agent_large.ico', 'wb') as f:
        f.write(ico([32, 48]))
    with open(f'{folder}/agent_small.ico', 'wb') as f:
        f.write(ico([16]))
