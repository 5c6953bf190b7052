#!/usr/bin/env python3
"""Writes the app icon in every size a desktop's icon theme asks for, from the drawing of
host/icons/make_icons.py: OUT/<n>x<n>/apps/APP_ID.png for the sizes below (256 is the committed
oracle.png) and OUT/scalable/apps/APP_ID.svg, the drawing's vector form.

    python3 host/install/icons.py OUT APP_ID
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
        f.write(art.svg(SVG_SIZE))


if __name__ == '__main__':
    main()
