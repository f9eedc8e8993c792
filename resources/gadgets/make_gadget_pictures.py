#!/usr/bin/env python3
"""Draws the pictures of the two Sidebar gadgets and the gadget control's
toolbox bitmap.

Each gadget shows a rounded panel with the feature's mark and a switch
that reads on or off: Zenthra (overclocking) a speed arrow in orange,
Quovi (power-saving downclocking) a leaf in green. Run it after changing
the drawing; the pictures are committed:

    make_gadget_pictures.py <gadget_installer/gadgets> <gadget_com>
"""
import math
import struct
import sys
import zlib

PANEL_W, PANEL_H = 130, 90
SWITCH_W, SWITCH_H = 60, 26

FEATURES = {
    'Q5N.Zenthra.Gadget': {'accent': (0xF2, 0x8C, 0x1C), 'mark': 'arrow', 'prefix': 'zenthra'},
    'Q5N.Quovi.Gadget': {'accent': (0x2E, 0xB8, 0x4C), 'mark': 'leaf', 'prefix': 'quovi'},
}


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); returns the PNG file's bytes."""
    raw = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def inside_rounded(x, y, w, h, r):
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def mark(kind, x, y):
    """The feature's mark in a 40 x 40 box."""
    if kind == 'arrow':
        # A chevron pointing right, twice: speed.
        for off in (0, 14):
            u = x - 6 - off
            if 0 <= u <= 12 and abs(y - 20) <= 14 - u and abs(y - 20) >= 8 - u:
                return True
        return False
    # A leaf: an ellipse tilted 45 degrees with a stem.
    u, v = (x - 20) * math.cos(math.pi / 4) + (y - 20) * math.sin(math.pi / 4), \
        -(x - 20) * math.sin(math.pi / 4) + (y - 20) * math.cos(math.pi / 4)
    leaf = (u / 16) ** 2 + (v / 8) ** 2 <= 1
    vein = abs(v) < 0.8 and abs(u) < 14
    return leaf and not vein


def panel(feature):
    accent = feature['accent']

    def pixel(x, y):
        if not inside_rounded(x, y, PANEL_W, PANEL_H, 10):
            return (0, 0, 0, 0)
        if not inside_rounded(x - 2, y - 2, PANEL_W - 4, PANEL_H - 4, 8):
            return (0x30, 0x30, 0x30, 0xFF)  # border
        shade = 0x3C + (0x28 * y) // PANEL_H
        if 8 <= x < 48 and 8 <= y < 48 and mark(feature['mark'], x - 8, y - 8):
            return accent + (0xFF,)
        return (shade, shade, shade + 8, 0xF0)

    return png(PANEL_W, PANEL_H, pixel)


def switch(feature, on):
    accent = feature['accent']

    def pixel(x, y):
        r = SWITCH_H // 2
        if not inside_rounded(x, y, SWITCH_W, SWITCH_H, r):
            return (0, 0, 0, 0)
        knob_x = SWITCH_W - r - 1 if on else r
        if (x - knob_x) ** 2 + (y - r) ** 2 <= (r - 3) ** 2:
            return (0xF4, 0xF4, 0xF4, 0xFF)
        return accent + (0xFF,) if on else (0x70, 0x70, 0x70, 0xFF)

    return png(SWITCH_W, SWITCH_H, pixel)


def toolbox_bitmap():
    """16 x 16, 24 bits: a small refresh arrow circling a dot."""
    size = 16
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b''
        for x in range(size):
            d = math.hypot(x - 7.5, y - 7.5)
            angle = math.atan2(y - 7.5, x - 7.5)
            ring = 4.5 <= d <= 6.5 and not (-0.6 < angle < 0.3)
            head = 11 <= x <= 15 and 5 <= y <= 9 and abs(y - 7) <= (15 - x) // 2 + 0
            dot = d <= 1.6
            if ring or head:
                row += bytes((0x1C, 0x8C, 0xF2))  # BGR orange
            elif dot:
                row += bytes((0x40, 0x40, 0x40))
            else:
                row += bytes((0xC0, 0xC0, 0xC0))  # the toolbox's grey
        rows.append(row)
    data = b''.join(rows)
    info = struct.pack('<IiiHHIIiiII', 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def main():
    gadgets = sys.argv[1] if len(sys.argv) > 1 else 'gadget_installer/gadgets'
    gadget_com = sys.argv[2] if len(sys.argv) > 2 else 'gadget_com'
    for folder, feature in FEATURES.items():
        base = f'{gadgets}/{folder}/images'
        with open(f'{base}/panel.png', 'wb') as f:
            f.write(panel(feature))
        with open(f'{base}/switch_on.png', 'wb') as f:
            f.write(switch(feature, True))
        with open(f'{base}/switch_off.png', 'wb') as f:
            f.write(switch(feature, False))
        with open(f'{base}/icon.png', 'wb') as f:
            f.write(png(40, 40, lambda x, y, m=feature['mark'], a=feature['accent']:
                        a + (0xFF,) if mark(m, x, y) else (0, 0, 0, 0)))
    with open(f'{gadget_com}/state_refresh.bmp', 'wb') as f:
        f.write(toolbox_bitmap())


if __name__ == '__main__':
    main()
