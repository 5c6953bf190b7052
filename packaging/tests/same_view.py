#!/usr/bin/env python3
"""Whether a picture of the screen shows the same view as a picture the driver took of the page:
the window is the part of the screen that is not the black root, and the two may differ only
in the band of rows where the home view types its verse (and by a little anti-aliasing).

    same_view.py SCREEN.png DRIVEN.png LEFT TOP RIGHT BOTTOM
"""
import sys

from PIL import Image, ImageChops


def main():
    screen = Image.open(sys.argv[1]).convert('RGB')
    driven = Image.open(sys.argv[2]).convert('RGB')
    _, top, _, bottom = map(int, sys.argv[3:7])
    box = screen.getbbox()
    if box is None:
        sys.exit('the screen is black: no window')
    window = screen.crop(box)
    if window.size != driven.size:
        sys.exit(f'the window is {window.size}, the driven page {driven.size}')
    diff = ImageChops.difference(window, driven).convert('L').point(lambda v: 255 if v > 24 else 0)
    # The verse's rows, whole: the typed line grows from its centre.
    diff.paste(0, (0, max(0, top - 8), window.size[0], bottom + 8))
    differing = sum(1 for v in diff.getdata() if v)
    share = differing / (window.size[0] * window.size[1])
    print(f'{differing} pixels differ outside the verse ({share:.2%})')
    if share > 0.01:
        sys.exit('the window does not show the home view')


if __name__ == '__main__':
    main()
