#!/usr/bin/env python3
"""Checks the generated skin against skin_ids.h: every id has a 24-bit,
uncompressed BMP of the size written beside it, and skin.rc names each id
exactly once.

    check_skin.py <skin_ids.h> <folder of the bitmaps and skin.rc>
"""
import os
import re
import struct
import sys

ID_LINE = re.compile(r'^#define\s+(IDB_\w+)\s+(\d+)\s+/\*\s*(\d+)\s*x\s*(\d+)')


def read_ids(header):
    """[(name, id, width, height)] in the header's order."""
    with open(header, encoding='utf-8') as f:
        return [(m[1], int(m[2]), int(m[3]), int(m[4])) for m in map(ID_LINE.match, f) if m]


def bmp_header(path):
    """(width, height, bits per pixel, compression) of a BMP file."""
    with open(path, 'rb') as f:
        head = f.read(34)
    if len(head) < 34 or head[:2] != b'BM':
        raise ValueError('not a BMP file')
    width, height, _, bits, compression = struct.unpack_from('<iiHHI', head, 18)
    return width, abs(height), bits, compression


def problems(header, folder):
    ids = read_ids(header)
    found = []
    numbers = [n for _, n, _, _ in ids]
    for n in sorted({n for n in numbers if numbers.count(n) > 1}):
        found.append(f'id {n} has more than one name')
    for name, _, w, h in ids:
        path = os.path.join(folder, name[4:].lower() + '.bmp')
        if not os.path.exists(path):
            found.append(f'{name}: {path} missing')
            continue
        try:
            bw, bh, bits, compression = bmp_header(path)
        except ValueError as e:
            found.append(f'{name}: {e}')
            continue
        if (bw, bh) != (w, h):
            found.append(f'{name}: {bw} x {bh}, expected {w} x {h}')
        if bits != 24 or compression != 0:
            found.append(f'{name}: {bits}-bit, compression {compression}; expected 24-bit uncompressed')
    rc_path = os.path.join(folder, 'skin.rc')
    rc = open(rc_path, encoding='utf-8').read() if os.path.exists(rc_path) else ''
    for name, *_ in ids:
        count = len(re.findall(rf'^{name}\s+BITMAP\s', rc, re.M))
        if count != 1:
            found.append(f'{name}: named {count} times in skin.rc')
    if not ids:
        found.append(f'no ids read from {header}')
    return found


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    found = problems(argv[1], argv[2])
    if found:
        sys.exit('check_skin.py:\n  ' + '\n  '.join(found))


if __name__ == '__main__':
    main(sys.argv)
