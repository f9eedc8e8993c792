#!/usr/bin/env python3
"""Puts the generated skin in front of a person: a contact sheet of every
bitmap (magenta shown as a grey checkerboard, tiny pictures enlarged) and a
preview of the whole window assembled from the pictures the way the dialog
places them, on a desktop-coloured backdrop.

    contact_sheet.py <skin_ids.h> <folder of the bitmaps> <sheet.png> <preview.png>

The preview's texts use a system font when one is installed; they only
stand for the texts the dialog draws from its strings.
"""
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import skin_layout as L
from check_skin import read_ids

FONT_DIRS = ['/usr/share/fonts/truetype/dejavu', '/usr/share/fonts/truetype/liberation']


def font(size, bold=False):
    for d in FONT_DIRS:
        for name in (('DejaVuSans-Bold.ttf', 'LiberationSans-Bold.ttf') if bold
                     else ('DejaVuSans.ttf', 'LiberationSans-Regular.ttf')):
            path = os.path.join(d, name)
            if os.path.exists(path):
                return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def checker(size, cell=4):
    w, h = size
    img = Image.new('RGB', size, (236, 236, 236))
    d = ImageDraw.Draw(img)
    for y in range(0, h, cell):
        for x in range(0, w, cell):
            if (x // cell + y // cell) % 2:
                d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(200, 200, 200))
    return img


def opaque_mask(img, value=255):
    """L mask: value where the picture is not magenta, 0 where it is."""
    r, g, b = img.convert('RGB').split()
    magenta = ImageChops.multiply(ImageChops.multiply(r.point(lambda v: 255 if v == 255 else 0),
                                                      g.point(lambda v: 255 if v == 0 else 0)),
                                  b.point(lambda v: 255 if v == 255 else 0))
    return ImageChops.invert(magenta).point(lambda v: value if v else 0)


def transparent_shown(img):
    """The picture with its magenta pixels replaced by a checkerboard."""
    key = opaque_mask(img)
    out = checker(img.size)
    out.paste(img, (0, 0), key)
    return out


def sheet(ids, folder):
    pics = [(name, num, Image.open(os.path.join(folder, name[4:].lower() + '.bmp')).convert('RGB'))
            for name, num, _, _ in ids]
    small_font = font(11)
    pad, width = 12, 2020
    cells = []
    for name, num, img in pics:
        shown = transparent_shown(img)
        scale = 4 if max(img.size) <= 8 else 3 if max(img.size) <= 32 else 1
        if scale > 1:
            shown = shown.resize((img.size[0] * scale, img.size[1] * scale), Image.NEAREST)
        label = f'{num} {name[4:].lower()}  {img.size[0]}x{img.size[1]}' + (f'  (x{scale})' if scale > 1 else '')
        tw = int(small_font.getlength(label))
        cells.append((shown, label, max(shown.size[0], tw), shown.size[1] + 16))
    # Flow layout: a new row when the next cell does not fit.
    x = y = pad
    row_h = 0
    placed = []
    for shown, label, cw, ch in cells:
        if x + cw > width - pad:
            x, y = pad, y + row_h + pad
            row_h = 0
        placed.append((x, y, shown, label))
        x += cw + pad
        row_h = max(row_h, ch)
    out = Image.new('RGB', (width, y + row_h + pad), (250, 250, 250))
    d = ImageDraw.Draw(out)
    for x, y, shown, label in placed:
        out.paste(shown, (x, y))
        d.text((x, y + shown.size[1] + 2), label, fill=(40, 40, 40), font=small_font)
    return out


def preview(ids, folder):
    pic = {name: Image.open(os.path.join(folder, name[4:].lower() + '.bmp')).convert('RGB')
           for name, *_ in ids}
    win = pic['IDB_BACKGROUND'].copy()
    d = ImageDraw.Draw(win)

    def keyed_paste(img, pos):
        win.paste(img, pos, opaque_mask(img))

    def text(xy, s, size=12, colour=L.ROW_LABEL, bold=False, anchor='la'):
        d.text(xy, s, fill=colour, font=font(size, bold), anchor=anchor)

    def centred(rect, s, size=12, colour=(255, 255, 255)):
        x, y, w, h = rect
        text((x + w / 2, y + h / 2), s, size, colour, anchor='mm')

    for which in ('minimize', 'close'):
        win.paste(pic[f'IDB_{which.upper()}_NORMAL'], L.TITLE_BUTTONS[which][:2])
    text((L.BATTERY_LINE[0], L.BATTERY_LINE[1] + 1), '2 hr 15 min (57%) remaining', 12, (255, 255, 255))
    win.paste(pic['IDB_BATTERY_MEDIUM'], L.BATTERY_LEVEL[:2])
    win.paste(pic['IDB_BATTERY_FRAME'], L.BATTERY_FRAME[:2])
    fx, fy, fw, fh = L.BATTERY_FILL
    win.paste(pic['IDB_BATTERY_FILL'].resize((57 * fw // 100, fh)), (fx, fy))
    for mode, state in ((1, 'STEP_NORMAL'), (2, 'SELECTED'), (3, 'HOVER'), (4, 'NORMAL')):
        win.paste(pic[f'IDB_MODE{mode}_{state}'], L.MODE_BUTTONS[mode][:2])

    for which, state, caption in (('battery', 'SELECTED', 'On Battery'), ('mains', 'NORMAL', 'Plugged In')):
        x, y, w, h = L.PAGE_BUTTONS[which]
        img = pic[f'IDB_PAGE_{state}']
        keyed_paste(img, (x + 1, y + (h - img.size[1]) // 2))
        text((x + 26, y + h / 2), caption, 13, L.ROW_LABEL, anchor='lm')
    x, y, w, h = L.ADVANCED_BUTTON
    win.paste(pic['IDB_ADVANCED_NORMAL'], (x, y))
    text((x + 26, y + h / 2), 'Advanced settings', 13, L.ROW_LABEL, anchor='lm')

    for (x, y, w, h), title in zip(L.GROUP_TITLES, ('Device Power Management', 'Processor power management',
                                                   'Miscellaneous power settings')):
        text((x, y + 2), title, 12, L.GROUP_TITLE, bold=True)
    for x, y, s in L.LABELS:
        win.paste(pic['IDB_BULLET'], (x - 8, y + 6))
        text((x, y), s, 11)

    # Device list: rows of 16 px on the list's own brush, inside its border.
    lx, ly, lw, lh = L.DEVICE_LIST
    d.rectangle([lx, ly, lx + lw - 1, ly + lh - 1], fill=L.CHECK_ROW, outline=(100, 100, 100))
    for i, (name, ticked) in enumerate((('Camera', True), ('Bluetooth', True), ('Wireless', False),
                                        ('3G', True))):
        win.paste(pic['IDB_CHECK_TICKED' if ticked else 'IDB_CHECK_CLEAR'], (lx + 1, ly + 1 + 16 * i))
        text((lx + 20, ly + 1 + 16 * i + 8), name, 11, (0x62, 0x62, 0x6C), anchor='lm')

    for which, caption in (('enable', 'Enable All'), ('disable', 'Disable All')):
        win.paste(pic['IDB_ALL_NORMAL'], L.ALL_BUTTONS[which][:2])
        centred(L.ALL_BUTTONS[which], caption, 11)

    combo_texts = ['Maximum performance', '30 minutes', '1 hour', '20 minutes', '10 minutes', 'No', 'Yes', 'Off']
    for (x, y, w, h), s in zip(L.COMBOS, combo_texts):
        left, right, mid = pic['IDB_COMBO_LEFT'], pic['IDB_COMBO_RIGHT'], pic['IDB_COMBO_MIDDLE']
        win.paste(left, (x, y))
        win.paste(mid.resize((w - left.size[0] - right.size[0], h)), (x + left.size[0], y))
        win.paste(right, (x + w - right.size[0], y))
        text((x + 8, y + h / 2), s, 11, (255, 255, 255), anchor='lm')

    thumb = pic['IDB_SLIDER_THUMB']
    for (x, y, w, h), pos in zip(L.SLIDERS, (100, 5, 70)):
        win.paste(pic['IDB_SLIDER_CHANNEL'], (x, y))
        tw = thumb.size[0]
        cx = tw / 2 + pos / 100 * (w - tw)
        keyed_paste(thumb, (x + int(cx - tw / 2), y))

    text((L.SWITCHES['zenthra'][0] - 80, L.SWITCHES['zenthra'][1] + 3), 'Turbo mode', 11)
    win.paste(pic['IDB_ZENTHRA_OFF_NORMAL'], L.SWITCHES['zenthra'][:2])
    centred(L.SWITCHES['zenthra'], 'Off', 11)
    for which, caption in (('ok', 'OK'), ('cancel', 'Cancel'), ('save', 'Save')):
        win.paste(pic[f'IDB_{which.upper()}_NORMAL'], L.DIALOG_BUTTONS[which][:2])
        centred(L.DIALOG_BUTTONS[which], caption, 13)

    # On a desktop: magenta keyed out, alpha 238, a soft shadow of 6 px.
    margin = 40
    w, h = win.size
    key = opaque_mask(pic['IDB_BACKGROUND'], 238)
    desk = Image.new('RGB', (w + 2 * margin, h + 2 * margin), (58, 110, 165))
    desk.paste(Image.new('RGB', (desk.size[0], desk.size[1] // 2), (72, 128, 180)), (0, 0))
    shadow = Image.new('L', desk.size, 0)
    shadow.paste(key.point(lambda a: 110 if a else 0), (margin, margin))
    shadow = shadow.filter(ImageFilter.GaussianBlur(4))
    desk.paste(Image.new('RGB', desk.size, (30, 30, 30)), (0, 0), shadow)
    desk.paste(win, (margin, margin), key)
    return desk


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    ids = read_ids(argv[1])
    sheet(ids, argv[2]).save(argv[3])
    preview(ids, argv[2]).save(argv[4])


if __name__ == '__main__':
    main(sys.argv)
