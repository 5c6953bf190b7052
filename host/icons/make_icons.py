#!/usr/bin/env python3
"""Draws the app icon, an inscribed oracle-bone fragment, into oracle.png and oracle.ico, and the
page's copies of it (page/assets/oracle.svg in the top bars, page/public/favicon.svg): the one
drawing of the icon.

Standard library only (zlib, struct), so the icons can be redrawn on any machine:
    python3 host/icons/make_icons.py [OUT_DIR]
oracle.png is 256 x 256 RGBA; oracle.ico holds exactly one 32 x 32, 32-bit image (BMP form, which
every Windows resource compiler accepts). oracle-windows.ico, the Windows program's icon group, holds
that image and the sizes Windows picks at higher scales (16 to 64 in BMP form, 256 as PNG) so the
taskbar and the title bar never stretch a small one. The files are committed; the build only
reads the .ico files.
"""
import math
import os
import struct
import sys
import zlib

# The fragment's outline in a 0..1 square: a broken piece of scapula, wider at the top, with a
# jagged lower break.
OUTLINE = [
    (0.30, 0.06), (0.58, 0.04), (0.80, 0.10), (0.90, 0.24), (0.88, 0.44), (0.82, 0.62),
    (0.86, 0.74), (0.76, 0.82), (0.70, 0.95), (0.60, 0.88), (0.50, 0.96), (0.40, 0.86),
    (0.28, 0.92), (0.22, 0.78), (0.14, 0.66), (0.16, 0.46), (0.10, 0.30), (0.16, 0.14),
]

# Carved strokes: two archaic characters, 人 (person) above and 日 (sun) below, plus a crack.
STROKES = [
    # 人
    ((0.50, 0.16), (0.34, 0.42)),
    ((0.47, 0.24), (0.64, 0.42)),
    # 日, drawn as a rounded box with a bar
    ((0.38, 0.52), (0.62, 0.52)),
    ((0.62, 0.52), (0.64, 0.76)),
    ((0.64, 0.76), (0.38, 0.78)),
    ((0.38, 0.78), (0.36, 0.52)),
    ((0.40, 0.65), (0.58, 0.65)),
    # the divination crack: a vertical line with a side branch
    ((0.78, 0.20), (0.76, 0.52)),
    ((0.77, 0.34), (0.70, 0.28)),
]
STROKE_HALF_WIDTH = 0.028

BONE_LIGHT = (214, 170, 110)
BONE_DARK = (150, 100, 52)
CARVING = (84, 50, 22)
EDGE = (110, 70, 34)


def inside(x, y, poly):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def edge_distance(x, y):
    return min(segment_distance(x, y, OUTLINE[i - 1], OUTLINE[i]) for i in range(len(OUTLINE)))


def shade(x, y):
    """Colour of the fragment at a point inside it."""
    if any(segment_distance(x, y, a, b) < STROKE_HALF_WIDTH for a, b in STROKES):
        return CARVING
    if edge_distance(x, y) < 0.035:
        return EDGE
    # light from the upper left
    t = max(0.0, min(1.0, (x + y) / 1.6))
    return tuple(round(l + (d - l) * t) for l, d in zip(BONE_LIGHT, BONE_DARK))


def render(size, samples):
    """Top-down rows of RGBA pixels, anti-aliased with samples x samples points per pixel."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    if inside(x, y, OUTLINE):
                        c = shade(x, y)
                        acc = [a + v for a, v in zip(acc, c)]
                        covered += 1
            if covered:
                rgb = [round(a / covered) for a in acc]
                alpha = round(255 * covered / (samples * samples))
            else:
                rgb, alpha = [0, 0, 0], 0
            row.append((*rgb, alpha))
        rows.append(row)
    return rows


def png_bytes(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    raw = b''.join(b'\x00' + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
            chunk(b'IEND', b''))


def ico_bytes(rows):
    size = len(rows)
    # BMP form: BITMAPINFOHEADER with doubled height (XOR + AND masks), BGRA rows bottom-up.
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_stride = ((size + 31) // 32) * 4
    and_mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_mask += bits
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0,
                       0, 0, 0)
    image = info + xor + bytes(and_mask)
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def icon_group_bytes(images):
    """An .ico of several (size, image bytes) entries, in the order given."""
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, image in images:
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return header + entries + b''.join(image for _, image in images)


def bmp_image(rows):
    """The image part of a one-image BMP-form .ico (past its header and entry)."""
    return ico_bytes(rows)[6 + 16:]


def rgb(colour):
    return '#%02x%02x%02x' % colour


def svg(s):
    """The same outline, shading and carving as vectors, s pixels square."""

    def pt(p):
        return '%.2f,%.2f' % (p[0] * s, p[1] * s)

    outline = ' '.join(pt(p) for p in OUTLINE)
    carving = '\n'.join(
        f'    <line x1="{a[0] * s:.2f}" y1="{a[1] * s:.2f}" x2="{b[0] * s:.2f}" y2="{b[1] * s:.2f}"/>'
        for a, b in STROKES)
    # The raster shades along x + y from the top left (t = (x + y) / 1.6), and draws the edge
    # as a band inside the outline: a stroke twice as wide, clipped to the shape.
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">
  <defs>
    <linearGradient id="bone" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="{0.8 * s:.2f}" y2="{0.8 * s:.2f}">
      <stop offset="0" stop-color="{rgb(BONE_LIGHT)}"/>
      <stop offset="1" stop-color="{rgb(BONE_DARK)}"/>
    </linearGradient>
    <clipPath id="fragment"><polygon points="{outline}"/></clipPath>
  </defs>
  <polygon points="{outline}" fill="url(#bone)"/>
  <polygon points="{outline}" fill="none" stroke="{rgb(EDGE)}" stroke-width="{2 * 0.035 * s:.2f}" clip-path="url(#fragment)"/>
  <g stroke="{rgb(CARVING)}" stroke-width="{2 * STROKE_HALF_WIDTH * s:.2f}" stroke-linecap="round" clip-path="url(#fragment)">
{carving}
  </g>
</svg>
'''


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    with open(os.path.join(out, 'oracle.png'), 'wb') as f:
        f.write(png_bytes(render(256, 3)))
    with open(os.path.join(out, 'oracle.ico'), 'wb') as f:
        f.write(ico_bytes(render(32, 8)))
    images = [(size, bmp_image(render(size, 8))) for size in (16, 24, 32, 48, 64)]
    images.append((256, png_bytes(render(256, 3))))
    with open(os.path.join(out, 'oracle-windows.ico'), 'wb') as f:
        f.write(icon_group_bytes(images))
    # The page shows the same drawing: in its top bars and as the favicon.
    if len(sys.argv) == 1:
        page = os.path.join(here, '..', '..', 'page')
        for path, size in (('assets/oracle.svg', 64), ('public/favicon.svg', 64)):
            with open(os.path.join(page, path), 'w', encoding='utf-8') as f:
                f.write(svg(size))


if __name__ == '__main__':
    main()
