#!/usr/bin/env python3
"""Draws the suite's icons as 32-bit .ico files: the agent's (107 large,
108 small) and the settings program's (107, large and small in one file).

The agent: a battery outline with a charge bar, the suite's power-mode mark.
The settings program: three slider tracks with their knobs on a slate
tile. Run it after changing a drawing; the .ico files are committed.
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


def settings_pixel(x, y, size):
    s = size / 32.0
    tile = (2 * s <= x < 30 * s) and (2 * s <= y < 30 * s)
    # Rounded corners: leave out the outermost corner pixels of the tile.
    corner = min(x - 2 * s, 30 * s - 1 - x) + min(y - 2 * s, 30 * s - 1 - y) < 2 * s
    if not tile or corner:
        return (0, 0, 0, 0)
    knobs = {0: 20, 1: 10, 2: 16}  # knob centre of each track, in 32-pixel units
    for row, knob in knobs.items():
        cy = (9 + row * 7) * s
        if abs(x - knob * s) < 2.5 * s and abs(y - cy) < 2.5 * s:
            return (0x2A, 0x7E, 0xEA, 0xFF)  # BGRA orange knob
        if 6 * s <= x < 26 * s and abs(y - cy) < 0.75 * s + 0.5:
            return (0xEB, 0xE3, 0xDE, 0xFF)  # light track
    return (0x4E, 0x3A, 0x2F, 0xFF)  # slate tile


def image(size, pixel=pixel):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        rows.append(b''.join(bytes(pixel(x, y, size)) for x in range(size)))
    mask_row = b'\0' * (((size + 31) // 32) * 4)
    return header + b''.join(rows) + mask_row * size


def ico(sizes, pixel=pixel):
    images = [image(s, pixel) for s in sizes]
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
    with open(f'{folder}/quillon.ico', 'wb') as f:
        f.write(ico([16, 32, 48], settings_pixel))
