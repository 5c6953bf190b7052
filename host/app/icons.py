#!/usr/bin/env python3
"""Writes the app icon in every size a desktop's icon theme asks for, from the drawing of
host/icons/make_icons.py: OUT/<n>x<n>/apps/APP_ID.png for the sizes below (256 is the committed
oracle.png) and OUT/scalable/apps/APP_ID.svg, the same outline, shading and carving as vectors.

    python3 host/app/icons.py OUT APP_ID
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, '..', 'icons')
sys.path.insert(0, ICONS)
import make_icons as art  # noqa: E402  (the drawing lives beside the committed icons)

SIZES = [16, 22, 24, 32, 48, 64, 128]
SVG_SIZE = 256


def rgb(colour):
    return '#%02x%02x%02x' % colour


def svg():
    s = SVG_SIZE

    def pt(p):
        return '%.2f,%.2f' % (p[0] * s, p[1] * s)

    outline = ' '.join(pt(p) for p in art.OUTLINE)
    carving = '\n'.join(
        f'    <line x1="{a[0] * s:.2f}" y1="{a[1] * s:.2f}" x2="{b[0] * s:.2f}" y2="{b[1] * s:.2f}"/>'
        for a, b in art.STROKES)
    # The raster shades along x + y from the top left (t = (x + y) / 1.6), and draws the edge
    # as a band inside the outline: a stroke twice as wide, clipped to the shape.
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">
  <defs>
    <linearGradient id="bone" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="{0.8 * s:.2f}" y2="{0.8 * s:.2f}">
      <stop offset="0" stop-color="{rgb(art.BONE_LIGHT)}"/>
      <stop offset="1" stop-color="{rgb(art.BONE_DARK)}"/>
    </linearGradient>
    <clipPath id="fragment"><polygon points="{outline}"/></clipPath>
  </defs>
  <polygon points="{outline}" fill="url(#bone)"/>
  <polygon points="{outline}" fill="none" stroke="{rgb(art.EDGE)}" stroke-width="{2 * 0.035 * s:.2f}" clip-path="url(#fragment)"/>
  <g stroke="{rgb(art.CARVING)}" stroke-width="{2 * art.STROKE_HALF_WIDTH * s:.2f}" stroke-linecap="round" clip-path="url(#fragment)">
{carving}
  </g>
</svg>
'''


def main():
    out, app_id = sys.argv[1], sys.argv[2]

    def target(size):
        folder = os.path.join(out, f'{size}x{size}', 'apps')
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, f'{app_id}.png')

    for size in SIZES:
        # Small sizes get more samples per pixel, so every size is equally smooth.
        with open(target(size), 'wb') as f:
            f.write(art.png_bytes(art.render(size, max(3, 96 // size))))
    shutil.copyfile(os.path.join(ICONS, 'oracle.png'), target(256))
    folder = os.path.join(out, 'scalable', 'apps')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f'{app_id}.svg'), 'w', encoding='utf-8') as f:
        f.write(svg())


if __name__ == '__main__':
    main()
