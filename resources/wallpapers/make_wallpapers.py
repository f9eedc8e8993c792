#!/usr/bin/env python3
"""Draws the battery-saving wallpapers, one per screen size.

Mostly black, so an OLED panel lights few pixels and an LCD's backlight
can dim: a night sky fading from a deep blue-black at the top to black, a
faint teal glow low on the right and a thin horizon arc. Every size is the
same picture drawn anew (not scaled), so the arc stays crisp.

    make_wallpapers.py <output folder>
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SIZES = [(1024, 768), (1280, 800), (1440, 900), (1600, 1200), (1680, 1050), (1920, 1200)]
PREFIX = 'Long_battery_life_wallpaper_'


def draw(width, height):
    # The sky: a vertical fade, computed on a one-pixel-wide strip and stretched.
    strip = Image.new('RGB', (1, height))
    top, bottom = (10, 16, 30), (0, 0, 0)
    for y in range(height):
        t = (y / (height - 1)) ** 0.8
        strip.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    picture = strip.resize((width, height))

    # A soft glow low on the right, blurred so it has no edge.
    glow = Image.new('L', (width, height), 0)
    cx, cy, r = int(width * 0.78), int(height * 0.86), int(min(width, height) * 0.45)
    ImageDraw.Draw(glow).ellipse((cx - r, cy - r // 2, cx + r, cy + r // 2), fill=70)
    glow = glow.filter(ImageFilter.GaussianBlur(radius=min(width, height) // 8))
    teal = Image.new('RGB', (width, height), (8, 58, 62))
    picture = Image.composite(teal, picture, glow)

    # The horizon: a wide, thin arc in a dim blue.
    d = ImageDraw.Draw(picture)
    span = width * 1.6
    left = (width - span) / 2
    arc_top = height * 0.70
    d.arc((left, arc_top, left + span, arc_top + span * 0.55), start=200, end=340,
          fill=(28, 60, 92), width=max(2, height // 400))

    # A few quiet stars in the upper half, placed the same way at every size.
    for i in range(60):
        x = (math.sin(i * 12.9898) * 43758.5453) % 1.0
        y = (math.sin(i * 78.233) * 12345.678) % 1.0
        level = 40 + int(((math.sin(i * 3.7) + 1) / 2) * 50)
        px, py = int(x * width), int(y * height * 0.5)
        d.point((px, py), fill=(level, level, level + 10))
    return picture


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for width, height in SIZES:
        name = os.path.join(out, '%s%dx%d.jpg' % (PREFIX, width, height))
        draw(width, height).save(name, 'JPEG', quality=88, optimize=True)


if __name__ == '__main__':
    main()
