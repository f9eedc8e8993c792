#!/usr/bin/env python3
"""Draws the settings program's skin: one 24-bit BMP per bitmap id of
skin_ids.h and the resource script skin.rc that names them.

    make_skin.py <skin_ids.h> <output folder>

Shapes are drawn at four times the size and scaled down, so edges are
smooth against the colour they sit on. Magenta is written only where a
control draws through a mask (slider thumb, page buttons) and outside the
window's shape; every other picture is copied as it is, so it is drawn on
the piece of background it covers and never shows a hole.
"""
import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import skin_layout as L
from check_skin import read_ids

SS = 4  # supersampling factor


# ---------------------------------------------------------------- helpers

def mix(a, b, t):
    """a blended toward b by t (0..1)."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def lighter(c, t):
    return mix(c, (255, 255, 255), t)


def darker(c, t):
    return mix(c, (0, 0, 0), t)


def rgba(c, a=255):
    return tuple(c[:3]) + (a,)


class Layer:
    """A transparent RGBA drawing surface in 1x coordinates, stored at SS x."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.im = Image.new('RGBA', (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    @staticmethod
    def _box(box):
        x0, y0, x1, y1 = box
        return [x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1]

    @staticmethod
    def _pts(points):
        return [(x * SS, y * SS) for x, y in points]

    def _draw(self, colours, fn):
        """Runs fn(draw). ImageDraw writes pixels rather than blending them,
        so translucent colours are drawn apart and composited over."""
        if all(c is None or c[3] == 255 for c in colours):
            fn(self.d)
            return
        tmp = Image.new('RGBA', self.im.size, (0, 0, 0, 0))
        fn(ImageDraw.Draw(tmp))
        self.im.alpha_composite(tmp)

    def rrect(self, box, r, fill=None, outline=None, width=1):
        f, o = fill and paint(fill), outline and paint(outline)
        self._draw((f, o), lambda d: d.rounded_rectangle(self._box(box), radius=r * SS, fill=f, outline=o,
                                                         width=round(width * SS)))

    def ellipse(self, box, fill=None, outline=None, width=1):
        f, o = fill and paint(fill), outline and paint(outline)
        self._draw((f, o), lambda d: d.ellipse(self._box(box), fill=f, outline=o, width=round(width * SS)))

    def circle(self, cx, cy, r, **kw):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), **kw)

    def polygon(self, points, fill):
        f = paint(fill)
        self._draw((f,), lambda d: d.polygon(self._pts(points), fill=f))

    def line(self, points, fill, width):
        f = paint(fill)
        pts = self._pts(points)
        r = width * SS / 2

        def draw(d):
            d.line(pts, fill=f, width=round(width * SS), joint='curve')
            for x, y in (pts[0], pts[-1]):  # round caps
                d.ellipse([x - r, y - r, x + r, y + r], fill=f)
        self._draw((f,), draw)

    def arc(self, box, start, end, fill, width):
        f = paint(fill)
        self._draw((f,), lambda d: d.arc(self._box(box), start, end, fill=f, width=round(width * SS)))

    def erase(self, draw):
        """Clears what draw(mask_draw) paints, leaving the layer transparent there."""
        mask = Image.new('L', self.im.size, 0)
        draw(_MaskPen(mask))
        clear = Image.new('RGBA', self.im.size, (0, 0, 0, 0))
        self.im.paste(clear, (0, 0), mask)

    def fill_shape(self, draw, top, bottom=None):
        """Fills the shape draw(pen) makes with a vertical gradient top..bottom."""
        mask = Image.new('L', self.im.size, 0)
        draw(_MaskPen(mask))
        grad = gradient(self.im.size, top, bottom or top)
        grad.putalpha(mask)
        self.im.alpha_composite(grad)

    def glow(self, draw, colour, radius, strength=1.0):
        mask = Image.new('L', self.im.size, 0)
        draw(_MaskPen(mask))
        mask = mask.filter(ImageFilter.GaussianBlur(radius * SS))
        if strength != 1.0:
            mask = mask.point(lambda a: min(255, round(a * strength)))
        layer = Image.new('RGBA', self.im.size, rgba(colour))
        layer.putalpha(mask)
        self.im.alpha_composite(layer)

    def add(self, other):
        self.im.alpha_composite(other.im)

    def small(self):
        return self.im.resize((self.w, self.h), Image.BOX)


def paint(c):
    """A colour, or (colour, alpha), as RGBA."""
    if len(c) == 2:
        return rgba(c[0], c[1])
    return rgba(c)


class _MaskPen:
    """The drawing calls of Layer, painting 255 into an L mask."""

    def __init__(self, mask):
        self.d = ImageDraw.Draw(mask)

    def rrect(self, box, r):
        self.d.rounded_rectangle(Layer._box(box), radius=r * SS, fill=255)

    def ellipse(self, box):
        self.d.ellipse(Layer._box(box), fill=255)

    def circle(self, cx, cy, r):
        self.ellipse((cx - r, cy - r, cx + r, cy + r))

    def polygon(self, points):
        self.d.polygon(Layer._pts(points), fill=255)

    def line(self, points, width):
        pts = Layer._pts(points)
        self.d.line(pts, fill=255, width=round(width * SS), joint='curve')
        r = width * SS / 2
        for x, y in (pts[0], pts[-1]):
            self.d.ellipse([x - r, y - r, x + r, y + r], fill=255)

    def rect(self, box):
        self.d.rectangle(Layer._box(box), fill=255)


def gradient(size, top, bottom):
    w, h = size
    col = Image.new('RGBA', (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        col.putpixel((0, y), rgba(mix(top, bottom, t)))
    return col.resize((w, h))


def on(base, *layers):
    """base (RGB or RGBA, 1x) with the layers composited over it, as RGB."""
    out = base.convert('RGBA')
    for layer in layers:
        out.alpha_composite(layer.small())
    return out.convert('RGB')


def keyed(layer, underlay):
    """A picture drawn through a magenta mask: pixels at least half covered
    are kept (blended over the colour they will sit on), the rest magenta."""
    img = layer.small()
    flat = Image.new('RGBA', img.size, rgba(underlay))
    flat.alpha_composite(img)
    cover = img.getchannel('A').point(lambda a: 255 if a >= 128 else 0)
    out = Image.new('RGB', img.size, L.MAGENTA)
    out.paste(flat.convert('RGB'), (0, 0), cover)
    return out


def crop(background, rect):
    x, y, w, h = rect
    return background.crop((x, y, x + w, y + h))


def lens(cx, cy, length, half_width, angle_deg, steps=24):
    """Outline of a leaf: a pointed lens along angle_deg."""
    a = math.radians(angle_deg)
    pts = []
    for side in (1, -1):
        rng = range(steps + 1) if side == 1 else range(steps, -1, -1)
        for i in rng:
            t = i / steps
            u = (t - 0.5) * length
            v = side * half_width * math.sin(math.pi * t) ** 0.9
            pts.append((cx + u * math.cos(a) - v * math.sin(a), cy + u * math.sin(a) + v * math.cos(a)))
    return pts


# ---------------------------------------------------------------- background

def window_mask():
    """The window's shape, hard-edged: a pixel is inside when its centre is."""
    w, h = L.WINDOW
    r = L.CORNER
    mask = Image.new('L', (w, h), 255)
    px = mask.load()
    for y in range(r):
        for x in range(r):
            dx, dy = r - (x + 0.5), r - (y + 0.5)
            if dx * dx + dy * dy > r * r:
                for X, Y in ((x, y), (w - 1 - x, y), (x, h - 1 - y), (w - 1 - x, h - 1 - y)):
                    px[X, Y] = 0
    return mask


def draw_logo(layer, x, y):
    """The suite's mark: the four mode colours in a square."""
    s, g = 7.5, 2
    for i, m in enumerate((1, 2, 3, 4)):
        cx = x + (i % 2) * (s + g)
        cy = y + (i // 2) * (s + g)
        layer.rrect((cx, cy, cx + s, cy + s), 2, fill=L.MODE_ACCENT[m])


def draw_background():
    w, h = L.WINDOW
    base = Image.new('RGBA', (w, h), rgba(L.BODY))
    base.alpha_composite(gradient((w, L.HERO_BOTTOM), L.HERO_TOP, L.HERO_BOTTOM_COLOUR), (0, 0))
    base.alpha_composite(Image.new('RGBA', (w, L.CAPTION_H), rgba(L.CAPTION)), (0, 0))

    lay = Layer(w, h)
    # A faint light edge under the caption and a soft shade under the dark area.
    lay.rrect((0, L.CAPTION_H, w, L.CAPTION_H + 1), 0, fill=((255, 255, 255), 18))
    for i in range(6):
        lay.rrect((0, L.HERO_BOTTOM + i, w, L.HERO_BOTTOM + i + 1), 0, fill=((20, 28, 40), 46 - 8 * i))
    draw_logo(lay, 14, 11)

    # Strips behind the page buttons and the advanced-settings button.
    for x, y, rw, rh in (L.PAGE_ROW, L.ADVANCED_ROW):
        lay.rrect((x, y, x + rw, y + rh), 7, fill=L.PANEL, outline=L.PANEL_BORDER)
    px, py, pw, ph = L.PAGE_ROW
    mid = L.PAGE_BUTTONS['mains'][0] - 2
    lay.rrect((mid, py + 7, mid + 1, py + ph - 7), 0, fill=L.PANEL_BORDER)

    # The three group panels, each with a header band for its title.
    for x, y, gw, gh in L.GROUPS:
        lay.rrect((x, y, x + gw, y + gh), 8, fill=L.PANEL, outline=L.PANEL_BORDER)
        head = Layer(w, h)
        head.rrect((x + 1, y + 1, x + gw - 1, y + L.GROUP_HEADER_H + 8), 7, fill=L.PANEL_HEADER)
        head.erase(lambda p: p.rect((0, y + L.GROUP_HEADER_H, w, h)))
        lay.add(head)
        lay.rrect((x + 1, y + L.GROUP_HEADER_H, x + gw - 1, y + L.GROUP_HEADER_H + 1), 0, fill=L.PANEL_BORDER)
        lay.rrect((x + 12, y + L.GROUP_HEADER_H - 1, x + 44, y + L.GROUP_HEADER_H + 1), 1, fill=L.BLUE)

    base.alpha_composite(lay.small())

    # Outline along the shape's edge, then magenta outside it.
    shape = window_mask()
    edge = ImageChops.subtract(shape, shape.filter(ImageFilter.MinFilter(3)))
    rgb = base.convert('RGB')
    rgb.paste(L.OUTLINE, (0, 0, w, h), edge)
    out = Image.new('RGB', (w, h), L.MAGENTA)
    out.paste(rgb, (0, 0), shape)
    return out


# ---------------------------------------------------------------- mode buttons

CARD = (5, 5, 150, 151)
CARD_R = 16


def emblem(layer, mode, cx, cy, colour):
    """The mode's mark, about 60 px across, centred on (cx, cy)."""
    if mode == 1:  # a speed gauge, needle high
        layer.arc((cx - 29, cy - 29, cx + 29, cy + 29), 150, 390, colour, 7)
        for k in range(5):
            a = math.radians(150 + 60 * k)
            r0, r1 = 15, 19
            layer.line([(cx + r0 * math.cos(a), cy + r0 * math.sin(a)),
                        (cx + r1 * math.cos(a), cy + r1 * math.sin(a))], colour, 2.5)
        a = math.radians(320)
        layer.line([(cx, cy), (cx + 22 * math.cos(a), cy + 22 * math.sin(a))], colour, 5)
        layer.circle(cx, cy, 6.5, fill=colour)
        layer.line([(cx - 13, cy + 21), (cx + 13, cy + 21)], colour, 4)
    elif mode == 2:  # a screen playing
        layer.rrect((cx - 30, cy - 23, cx + 30, cy + 17), 7, outline=colour, width=5)
        layer.polygon([(cx - 7, cy - 13), (cx - 7, cy + 7), (cx + 11, cy - 3)], colour)
        layer.line([(cx, cy + 18), (cx, cy + 24)], colour, 4)
        layer.line([(cx - 12, cy + 26), (cx + 12, cy + 26)], colour, 4.5)
    elif mode == 3:  # a crescent moon with two stars
        moon = Layer(layer.w, layer.h)
        moon.circle(cx - 4, cy + 2, 25, fill=colour)
        moon.erase(lambda p: p.circle(cx + 11, cy - 10, 21))
        layer.add(moon)
        sparkle(layer, cx + 18, cy - 4, 7, colour)
        sparkle(layer, cx + 26, cy + 15, 4.5, colour)
    else:  # a battery with a leaf in it
        layer.rrect((cx - 30, cy - 17, cx + 23, cy + 17), 6, outline=colour, width=5)
        layer.rrect((cx + 24, cy - 7, cx + 31, cy + 7), 2.5, fill=colour)
        leaf = Layer(layer.w, layer.h)
        leaf.polygon(lens(cx - 3.5, cy, 34, 9.5, -28), colour)
        leaf.erase(lambda p: p.line([(cx - 16, cy + 7.5), (cx + 7, cy - 4.5)], 1.6))
        layer.add(leaf)


def sparkle(layer, cx, cy, r, colour):
    k = 0.28
    layer.polygon([(cx, cy - r), (cx + r * k, cy - r * k), (cx + r, cy), (cx + r * k, cy + r * k),
                   (cx, cy + r), (cx - r * k, cy + r * k), (cx - r, cy), (cx - r * k, cy - r * k)], colour)


def level_bars(layer, level, cx, bottom, on_colour, off_colour):
    wbar, gap = 8, 5
    x0 = cx - (4 * wbar + 3 * gap) / 2
    for i in range(4):
        hbar = 6 + 4 * i
        x = x0 + i * (wbar + gap)
        layer.rrect((x, bottom - hbar, x + wbar, bottom), 2, fill=on_colour if i < level else off_colour)


def badge(layer, kind, cx, cy, ring):
    """The corner badge of a step or Auto picture."""
    layer.circle(cx, cy, 16, fill=ring)
    layer.circle(cx, cy, 13.5, fill=(255, 255, 255))
    if kind == 'turbo':
        layer.polygon([(cx + 2.5, cy - 10), (cx - 6.5, cy + 1.5), (cx - 0.5, cy + 1.5), (cx - 3, cy + 10),
                       (cx + 6.5, cy - 2.5), (cx + 0.5, cy - 2.5), (cx + 4.5, cy - 10)], L.TURBO)
    elif kind == 'saving':
        leaf = Layer(layer.w, layer.h)
        leaf.polygon(lens(cx, cy, 22, 7, -45), L.SAVING)
        leaf.erase(lambda p: p.line([(cx - 6, cy + 6), (cx + 4, cy - 4)], 1.3))
        layer.add(leaf)
    else:  # 'auto': the letter A as a symbol
        layer.line([(cx - 7, cy + 8.5), (cx, cy - 9), (cx + 7, cy + 8.5)], L.BLUE, 3.6)
        layer.line([(cx - 3.8, cy + 3), (cx + 3.8, cy + 3)], L.BLUE, 3)


def draw_mode(background, mode, state, variant):
    accent = L.MODE_ACCENT[mode]
    rect = L.MODE_BUTTONS[mode]
    w, h = rect[2], rect[3]
    x0, y0, x1, y1 = CARD
    card = lambda p: p.rrect(CARD, CARD_R)
    lay = Layer(w, h)
    shift = 1 if state == 'pressed' else 0

    if state == 'selected':
        lay.glow(card, accent, 4, 1.1)
        lay.fill_shape(card, lighter(accent, 0.10), darker(accent, 0.22))
        lay.rrect(CARD, CARD_R, outline=lighter(accent, 0.45), width=1.2)
        ink, bars_off, ring = (255, 255, 255), ((255, 255, 255), 80), darker(accent, 0.12)
    else:
        top, bottom = {'normal': ((54, 66, 86), (45, 55, 73)),
                       'hover': ((64, 78, 101), (53, 65, 85)),
                       'pressed': ((39, 48, 64), (35, 43, 57))}[state]
        lay.fill_shape(card, top, bottom)
        if state == 'normal':
            lay.rrect(CARD, CARD_R, outline=(74, 88, 110), width=1)
        else:
            lay.rrect(CARD, CARD_R, outline=accent, width=2)
        ink = lighter(accent, 0.18) if state == 'hover' else accent
        bars_off, ring = (78, 92, 116), top
    # Light catching the card's top edge.
    lay.rrect((x0 + CARD_R, y0 + 1, x1 - CARD_R, y0 + 2), 0, fill=((255, 255, 255), 28))

    art = Layer(w, h)
    emblem(art, mode, 77.5, 68 + shift, ink)
    level_bars(art, L.MODE_LEVEL[mode], 77.5, 131 + shift, ink, bars_off)
    if variant == 'step':
        badge(art, 'turbo' if mode == 1 else 'saving', 124, 33 + shift, ring)
    elif variant == 'auto':
        badge(art, 'auto', 124, 33 + shift, ring)
    lay.add(art)
    return on(crop(background, rect), lay)


# ---------------------------------------------------------------- buttons

def draw_title_button(background, which, state):
    rect = L.TITLE_BUTTONS[which]
    w, h = rect[2], rect[3]
    fills = {'minimize': {'normal': (46, 57, 76), 'hover': (68, 83, 108), 'pressed': (34, 42, 56)},
             'close': {'normal': (46, 57, 76), 'hover': L.RED, 'pressed': darker(L.RED, 0.2)}}
    lay = Layer(w, h)
    # The pair hangs from the top edge as one piece: outer lower corners round.
    body = Layer(w, h)
    body.rrect((0, -8, w, h), 6, fill=fills[which][state])
    if which == 'minimize':
        body.rrect((w - 8, -8, w, h), 0, fill=fills[which][state])
    else:
        body.rrect((0, -8, 8, h), 0, fill=fills[which][state])
        body.rrect((0, 3, 1, h - 3), 0, fill=(30, 38, 51))
    lay.add(body)
    ink = (255, 255, 255) if state != 'normal' else (196, 205, 219)
    cx, cy = w / 2, h / 2 - 0.5
    if which == 'minimize':
        lay.line([(cx - 5, cy + 3), (cx + 5, cy + 3)], ink, 2)
    else:
        lay.line([(cx - 4.5, cy - 4.5), (cx + 4.5, cy + 4.5)], ink, 1.8)
        lay.line([(cx - 4.5, cy + 4.5), (cx + 4.5, cy - 4.5)], ink, 1.8)
    return on(crop(background, rect), lay)


def button_fills(colour, state):
    c = {'normal': colour, 'hover': lighter(colour, 0.14), 'pressed': darker(colour, 0.18)}[state]
    return lighter(c, 0.08), darker(c, 0.06)


def draw_dialog_button(background, which, state):
    """OK, Cancel, Save: tabs rising from the window's bottom edge."""
    rect = L.DIALOG_BUTTONS[which]
    w, h = rect[2], rect[3]
    colour = L.BLUE if which == 'ok' else L.SLATE
    top, bottom = button_fills(colour, state)
    lay = Layer(w, h)
    shape = (0, 0, w, h + 10)
    lay.fill_shape(lambda p: p.rrect(shape, 8), top, bottom)
    if state != 'pressed':
        lay.rrect((8, 1, w - 8, 2), 0, fill=((255, 255, 255), 46))
    return on(crop(background, rect), lay)


def draw_all_button(background, state):
    rect = L.ALL_BUTTONS['enable']
    w, h = rect[2], rect[3]
    top, bottom = button_fills(L.SLATE, state)
    lay = Layer(w, h)
    lay.fill_shape(lambda p: p.rrect((0.5, 0.5, w - 0.5, h - 0.5), 5), top, bottom)
    if state != 'pressed':
        lay.rrect((5, 1.5, w - 5, 2.5), 0, fill=((255, 255, 255), 40))
    return on(crop(background, rect), lay)


def draw_switch(background, which, is_on, state):
    rect = L.SWITCHES[which]
    w, h = rect[2], rect[3]
    colour = (L.ZENTHRA_ON if which == 'zenthra' else L.OSTREL_ON) if is_on else L.SWITCH_OFF
    top, bottom = button_fills(colour, state)
    lay = Layer(w, h)
    pill = (0.5, 0.5, w - 0.5, h - 0.5)
    lay.fill_shape(lambda p: p.rrect(pill, 10), top, bottom)
    kx = w - 11 if is_on else 11
    lay.circle(kx, h / 2 + 0.5, 8, fill=((0, 0, 0), 40))
    lay.circle(kx, h / 2, 7.5, fill=(255, 255, 255))
    return on(crop(background, rect), lay)


def draw_advanced(background, state):
    rect = L.ADVANCED_BUTTON
    w, h = rect[2], rect[3]
    colour = {'normal': (96, 108, 130), 'hover': L.BLUE, 'pressed': darker(L.BLUE, 0.2)}[state]
    lay = Layer(w, h)
    cx, cy = 10, h / 2 + (0.5 if state == 'pressed' else 0)
    teeth = []
    for i in range(48):
        a = 2 * math.pi * i / 48
        tooth = (i // 3) % 2 == 0
        r = 8.2 if tooth else 6.3
        teeth.append((cx + r * math.cos(a + math.pi / 16), cy + r * math.sin(a + math.pi / 16)))
    gear = Layer(w, h)
    gear.polygon(teeth, colour)
    gear.erase(lambda p: p.circle(cx, cy, 2.8))
    lay.add(gear)
    return on(crop(background, rect), lay)


# ---------------------------------------------------------------- small pieces

def draw_page(state):
    lay = Layer(18, 18)
    ring = (140, 151, 168) if state == 'normal' else L.BLUE
    fill = (236, 243, 252) if state == 'hover' else (255, 255, 255)
    lay.circle(9, 9, 8, fill=ring)
    lay.circle(9, 9, 6, fill=fill)
    if state == 'selected':
        lay.circle(9, 9, 3.8, fill=L.BLUE)
    return keyed(lay, L.PANEL)


def draw_slider_channel():
    w, h = 231, 23
    lay = Layer(w, h)
    thumb_half = 8
    x0, x1 = thumb_half - 3, w - thumb_half + 3
    lay.rrect((x0, 8.5, x1, 14.5), 3, fill=(190, 199, 213), outline=(158, 170, 188))
    lay.rrect((x0 + 3, 9.5, x1 - 3, 10.5), 0, fill=((90, 104, 128), 40))
    for k in range(5):
        x = thumb_half + (w - 2 * thumb_half) * k / 4
        lay.rrect((x - 0.5, 17, x + 0.5, 20 if k % 2 == 0 else 19), 0, fill=(168, 178, 194))
    return on(Image.new('RGB', (w, h), L.PANEL), lay)


def draw_slider_thumb():
    w, h = 16, 23
    lay = Layer(w, h)
    cy = 11.5
    lay.circle(8, cy + 0.8, 7.6, fill=((20, 30, 50), 50))
    lay.circle(8, cy, 7.5, fill=L.BLUE)
    lay.circle(8, cy, 5.5, fill=(255, 255, 255))
    lay.circle(8, cy, 2.2, fill=L.BLUE)
    return keyed(lay, L.PANEL)


def combo_gradient():
    return lighter(L.SLATE, 0.10), darker(L.SLATE, 0.04)


def draw_combo(part):
    h = 22
    top, bottom = combo_gradient()
    edge = darker(L.SLATE, 0.28)
    if part == 'left':
        w = 6
        lay = Layer(w, h)
        lay.fill_shape(lambda p: p.rrect((0.5, 0.5, w + 8, h - 0.5), 4), top, bottom)
        lay.rrect((0.5, 0.5, w + 8, h - 0.5), 4, outline=edge, width=1)
    elif part == 'middle':
        w = 4
        lay = Layer(w, h)
        lay.fill_shape(lambda p: p.rect((0, 0.5, w, h - 0.5)), top, bottom)
        lay.rrect((0, 0.5, w, 1.5), 0, fill=edge)
        lay.rrect((0, h - 1.5, w, h - 0.5), 0, fill=edge)
    else:
        w = 22
        lay = Layer(w, h)
        a_top, a_bottom = darker(top, 0.14), darker(bottom, 0.14)
        lay.fill_shape(lambda p: p.rrect((-8, 0.5, w - 0.5, h - 0.5), 4), a_top, a_bottom)
        lay.rrect((-8, 0.5, w - 0.5, h - 0.5), 4, outline=edge, width=1)
        lay.rrect((0, 4, 1, h - 4), 0, fill=((255, 255, 255), 46))
        lay.line([(7.5, 9.5), (11, 13), (14.5, 9.5)], (255, 255, 255), 2)
    return on(Image.new('RGB', (w, h), L.PANEL), lay)


def draw_list_frame(w, h):
    return Image.new('RGB', (w, h), L.LIST_SELECTED_BG)


def draw_battery_level(background, level):
    colour, fraction = {'high': ((86, 196, 120), 1.0), 'medium': ((200, 192, 74), 0.62),
                        'low': ((236, 146, 52), 0.34), 'empty': ((228, 76, 62), 0.12)}[level]
    lay = Layer(26, 16)
    outline = (208, 216, 228)
    lay.rrect((1, 2, 22, 14), 3, outline=outline, width=1.5)
    lay.rrect((22.5, 5.5, 25, 10.5), 1, fill=outline)
    inner = 3.5, 4.5, 19.5, 11.5
    lay.rrect((inner[0], inner[1], inner[0] + (inner[2] - inner[0]) * fraction, inner[3]), 1, fill=colour)
    return on(crop(background, L.BATTERY_LEVEL), lay)


def draw_battery_frame(background):
    w, h = 134, 16
    lay = Layer(w, h)
    lay.rrect((0.5, 0, w - 0.5, 12), 4, fill=(22, 28, 39), outline=(92, 107, 130), width=1)
    lay.rrect((3, 2, 130, 10), 1, fill=(33, 41, 55))
    for k in range(5):
        x = 3 + 127 * k / 4
        lay.rrect((x - 0.5, 13, x + 0.5, 16 if k % 2 == 0 else 15), 0, fill=(110, 124, 148))
    return on(crop(background, L.BATTERY_FRAME), lay)


def draw_battery_fill():
    img = Image.new('RGB', (1, 8))
    for y in range(8):
        img.putpixel((0, y), mix((128, 222, 156), (56, 168, 100), y / 7))
    return img


def draw_bullet():
    lay = Layer(4, 4)
    lay.rrect((0, 0, 4, 4), 1.3, fill=L.BLUE)
    return on(Image.new('RGB', (4, 4), L.PANEL), lay)


def draw_check(ticked):
    lay = Layer(16, 16)
    if ticked:
        lay.rrect((1.5, 1.5, 14.5, 14.5), 3, fill=L.BLUE)
        lay.line([(4.6, 8.3), (7, 10.7), (11.6, 5.6)], (255, 255, 255), 2)
    else:
        lay.rrect((1.5, 1.5, 14.5, 14.5), 3, fill=(255, 255, 255), outline=(122, 136, 160), width=1)
    return on(Image.new('RGB', (16, 16), L.CHECK_ROW), lay)


# ---------------------------------------------------------------- the set

MODE_STATES = ('normal', 'hover', 'pressed', 'selected')
KEYED = {'IDB_BACKGROUND', 'IDB_SLIDER_THUMB', 'IDB_PAGE_NORMAL', 'IDB_PAGE_SELECTED', 'IDB_PAGE_HOVER'}


def pictures():
    """name -> function(background) drawing the picture for that name."""
    p = {'IDB_BACKGROUND': None}
    for which in ('minimize', 'close'):
        for state in ('normal', 'hover', 'pressed'):
            p[f'IDB_{which.upper()}_{state.upper()}'] = \
                lambda bg, w=which, s=state: draw_title_button(bg, w, s)
    for which in ('ok', 'cancel', 'save'):
        for state in ('normal', 'hover', 'pressed'):
            p[f'IDB_{which.upper()}_{state.upper()}'] = \
                lambda bg, w=which, s=state: draw_dialog_button(bg, w, s)
    for state in ('normal', 'hover', 'pressed'):
        p[f'IDB_ALL_{state.upper()}'] = lambda bg, s=state: draw_all_button(bg, s)
        p[f'IDB_ADVANCED_{state.upper()}'] = lambda bg, s=state: draw_advanced(bg, s)
        for which in ('zenthra', 'ostrel'):
            for is_on in (True, False):
                p[f'IDB_{which.upper()}_{"ON" if is_on else "OFF"}_{state.upper()}'] = \
                    lambda bg, w=which, o=is_on, s=state: draw_switch(bg, w, o, s)
    for mode in range(1, 5):
        for variant, infix in (('normal', ''), ('step', '_STEP'), ('auto', '_AUTO')):
            for state in MODE_STATES:
                p[f'IDB_MODE{mode}{infix}_{state.upper()}'] = \
                    lambda bg, m=mode, s=state, v=variant: draw_mode(bg, m, s, v)
    for state in ('normal', 'selected', 'hover'):
        p[f'IDB_PAGE_{state.upper()}'] = lambda bg, s=state: draw_page(s)
    p['IDB_SLIDER_CHANNEL'] = lambda bg: draw_slider_channel()
    p['IDB_SLIDER_THUMB'] = lambda bg: draw_slider_thumb()
    for part in ('left', 'right', 'middle'):
        p[f'IDB_COMBO_{part.upper()}'] = lambda bg, part=part: draw_combo(part)
    p['IDB_LISTFRAME_LEFT'] = lambda bg: draw_list_frame(1, 8)
    p['IDB_LISTFRAME_RIGHT'] = lambda bg: draw_list_frame(1, 8)
    p['IDB_LISTFRAME_EDGE'] = lambda bg: draw_list_frame(8, 1)
    for level in ('high', 'medium', 'low', 'empty'):
        p[f'IDB_BATTERY_{level.upper()}'] = lambda bg, lv=level: draw_battery_level(bg, lv)
    p['IDB_BATTERY_FRAME'] = draw_battery_frame
    p['IDB_BATTERY_FILL'] = lambda bg: draw_battery_fill()
    p['IDB_BULLET'] = lambda bg: draw_bullet()
    p['IDB_CHECK_TICKED'] = lambda bg: draw_check(True)
    p['IDB_CHECK_CLEAR'] = lambda bg: draw_check(False)
    return p


def check_backgrounds(background):
    """Pictures copied at several places, or drawn on a flat colour, need the
    same background under each of those places."""
    def flat(rect, colour):
        return crop(background, rect).getcolors(1) == [(rect[2] * rect[3], colour)]

    def same(a, b):
        return list(crop(background, a).getdata()) == list(crop(background, b).getdata())
    problems = []
    if not same(L.ALL_BUTTONS['enable'], L.ALL_BUTTONS['disable']):
        problems.append('Enable All and Disable All sit on different backgrounds')
    if not same(L.SWITCHES['zenthra'], L.SWITCHES['ostrel']):
        problems.append('the two switches sit on different backgrounds')
    for rect in L.COMBOS + L.SLIDERS:
        if not flat(rect, L.PANEL):
            problems.append(f'control at {rect} is not on the plain panel colour')
    for rect in list(L.TITLE_BUTTONS.values()) + list(L.DIALOG_BUTTONS.values()) + \
            list(L.MODE_BUTTONS.values()) + list(L.SWITCHES.values()):
        if any(c == L.MAGENTA for _, c in crop(background, rect).getcolors(1 << 16)):
            problems.append(f'control at {rect} lies partly outside the window shape')
    return problems


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    header, out_dir = argv[1], argv[2]
    os.makedirs(out_dir, exist_ok=True)
    ids = read_ids(header)
    draw = pictures()
    names = [n for n, *_ in ids]
    missing = sorted(set(names) - set(draw))
    unused = sorted(set(draw) - set(names))
    if missing or unused:
        sys.exit(f'make_skin.py: no drawing for {missing}; drawings without an id: {unused}')

    background = draw_background()
    problems = check_backgrounds(background)
    rc = ['/* The settings program\'s skin bitmaps; generated by make_skin.py. */',
          '#include "skin_ids.h"', '']
    for name, _, w, h in ids:
        img = background if name == 'IDB_BACKGROUND' else draw[name](background)
        if img.size != (w, h):
            problems.append(f'{name} drawn {img.size[0]} x {img.size[1]}, header says {w} x {h}')
        if name not in KEYED and any(c == L.MAGENTA for _, c in img.getcolors(1 << 16)):
            problems.append(f'{name} is copied as it is but contains magenta')
        path = os.path.join(out_dir, name[4:].lower() + '.bmp')
        img.convert('RGB').save(path, 'BMP')
        rc.append(f'{name} BITMAP "{os.path.abspath(path)}"')
    if problems:
        sys.exit('make_skin.py: ' + '\n  '.join(problems))
    with open(os.path.join(out_dir, 'skin.rc'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(rc) + '\n')


if __name__ == '__main__':
    main(sys.argv)
