#!/usr/bin/python3
"""Draws the page's two pictures, served from the app origin with the page:

  page/public/images/background.jpg a green-hills ink-wash landscape behind every view
  page/public/images/not-found.png  an empty wilderness for the not-found card

Everything is drawn from fixed seeds, so a build gives the same bytes each time. Runs only when
this script is newer than its outputs.
Usage: draw.py [--force]
"""
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
IMAGES_OUT = ROOT / 'page/public/images'
BACKGROUND_OUT = IMAGES_OUT / 'background.jpg'
NOT_FOUND_OUT = IMAGES_OUT / 'not-found.png'


def smooth_noise(rng, shape, cells, levels=4):
    """Fractal noise in [0, 1]: random grids of growing detail, scaled up smoothly and summed."""
    import numpy as np
    from PIL import Image

    height, width = shape
    total = np.zeros(shape, dtype=np.float64)
    weight = 1.0
    weights = 0.0
    for level in range(levels):
        gh = max(2, int(cells[0] * 2**level))
        gw = max(2, int(cells[1] * 2**level))
        grid = rng.random((gh, gw)).astype(np.float32)
        layer = Image.fromarray(grid, mode='F').resize((width, height), Image.BICUBIC)
        total += weight * np.asarray(layer, dtype=np.float64)
        weights += weight
        weight *= 0.5
    total /= weights
    return (total - total.min()) / max(1e-9, total.max() - total.min())


def ridge(rng, width, base, height, roughness, peaks):
    """A mountain ridge line: y for every x (smaller y is higher)."""
    import numpy as np

    x = np.linspace(0.0, 1.0, width)
    y = np.full(width, float(base))
    for centre, top, spread in peaks:
        y -= top * np.exp(-(((x - centre) / spread) ** 2))
    detail = smooth_noise(rng, (1, width), (1, 6), levels=6)[0]
    y -= (detail - 0.5) * roughness
    y -= height * 0
    return y


def paper(rng, shape, tone):
    import numpy as np

    h, w = shape
    fibre = smooth_noise(rng, shape, (h / 3, w / 3), levels=2)
    cloud = smooth_noise(rng, shape, (4, 6), levels=3)
    image = np.empty((h, w, 3))
    for channel in range(3):
        image[..., channel] = tone[channel] + (fibre - 0.5) * 6 + (cloud - 0.5) * 10
    return image


def lay_ink(image, mask, colour, strength):
    """Paints `colour` over the image where mask (0..1) says, like a wash of ink."""
    import numpy as np

    alpha = np.clip(mask * strength, 0.0, 1.0)[..., None]
    image[:] = image * (1 - alpha) + np.asarray(colour, dtype=np.float64) * alpha


def mountains(image, rng, layers):
    """Washes of ink below ridge lines, darkest at the ridge and fading into mist below it."""
    import numpy as np

    h, w, _ = image.shape
    rows = np.arange(h, dtype=np.float64)[:, None]
    for ridge_y, colour, strength, fade, texture_cells in layers:
        below = rows - ridge_y[None, :]
        inside = np.clip(below / 2.0 + 0.5, 0.0, 1.0)  # a soft edge at the ridge
        wash = inside * np.exp(-np.clip(below, 0, None) / fade)
        # Brush texture: strokes of darker ink along the slopes.
        texture = smooth_noise(rng, (h, w), texture_cells, levels=4)
        wash *= 0.55 + 0.65 * texture
        lay_ink(image, wash, colour, strength)


def draw_background(path: Path) -> None:
    import numpy as np
    from PIL import Image, ImageFilter

    rng = np.random.default_rng(20240601)
    h, w = 1000, 1600
    image = paper(rng, (h, w), (238, 236, 226))
    # Sky: a little cooler towards the top.
    sky = np.linspace(1.0, 0.0, h)[:, None] * np.ones((1, w))
    lay_ink(image, sky, (214, 228, 226), 0.45)
    # A pale sun between the far peaks.
    yy, xx = np.mgrid[0:h, 0:w]
    sun = np.clip(1.0 - np.hypot(xx - 1180, yy - 230) / 70.0, 0, 1) ** 0.35
    lay_ink(image, sun, (214, 120, 96), 0.35)

    layers = [
        # ridge, colour (green-blue ink, paler far away), strength, mist fade (px), texture grid
        (ridge(rng, w, 430, 0, 60, [(0.22, 210, 0.09), (0.55, 130, 0.12), (0.86, 170, 0.07)]),
         (150, 178, 172), 0.55, 160, (10, 16)),
        (ridge(rng, w, 560, 0, 80, [(0.08, 150, 0.10), (0.40, 230, 0.07), (0.70, 120, 0.14)]),
         (96, 138, 128), 0.65, 150, (12, 20)),
        (ridge(rng, w, 700, 0, 90, [(0.30, 120, 0.12), (0.62, 200, 0.06), (0.95, 160, 0.09)]),
         (58, 98, 88), 0.75, 140, (14, 24)),
        (ridge(rng, w, 860, 0, 70, [(0.12, 150, 0.08), (0.48, 90, 0.20), (0.80, 60, 0.15)]),
         (30, 56, 50), 0.85, 120, (16, 28)),
    ]
    mountains(image, rng, layers)
    # Mist drifting across the lower slopes.
    mist = smooth_noise(rng, (h, w), (3, 5), levels=3)
    band = np.exp(-(((np.arange(h) - 760) / 90.0) ** 2))[:, None]
    lay_ink(image, mist * band, (240, 240, 234), 0.55)
    # A flight of birds, small dark strokes.
    picture = Image.fromarray(np.clip(image, 0, 255).astype(np.uint8), 'RGB')
    from PIL import ImageDraw

    draw = ImageDraw.Draw(picture)
    for bx, by, size in [(430, 250, 11), (462, 232, 9), (492, 258, 8), (520, 240, 7), (455, 276, 6)]:
        draw.line([(bx - size, by - size // 2), (bx, by), (bx + size, by - size // 2)],
                  fill=(52, 60, 58), width=2)
    picture = picture.filter(ImageFilter.GaussianBlur(0.6))
    # Baseline, not progressive: the same pixels, decoded in one pass in about half the time.
    picture.save(path, 'JPEG', quality=82, optimize=True, progressive=False)


def dead_tree(draw, rng, x, y, length, angle, width, depth):
    import math

    if depth == 0 or length < 3:
        return
    tx = x + length * math.cos(angle)
    ty = y - length * math.sin(angle)
    draw.line([(x, y), (tx, ty)], fill=(48, 44, 40), width=max(1, int(width)))
    branches = 2 if depth > 1 else 1
    for _ in range(branches):
        turn = rng.uniform(0.25, 0.7) * (1 if rng.random() < 0.5 else -1)
        dead_tree(draw, rng, tx, ty, length * rng.uniform(0.62, 0.8), angle + turn,
                  width * 0.68, depth - 1)


def draw_not_found(path: Path) -> None:
    import math

    import numpy as np
    from PIL import Image, ImageDraw, ImageFilter

    rng = np.random.default_rng(404)
    h = w = 600
    image = paper(rng, (h, w), (236, 228, 206))
    # A dusty evening sky, warmer at the horizon.
    sky = np.linspace(0.0, 1.0, h)[:, None] * np.ones((1, w))
    lay_ink(image, sky, (226, 196, 160), 0.35)
    # Far low hills, barely there, then a bare plain that runs to the horizon.
    layers = [
        (ridge(rng, w, 352, 0, 18, [(0.25, 34, 0.18), (0.78, 22, 0.2)]), (150, 150, 136), 0.45, 50,
         (6, 10)),
        (ridge(rng, w, 372, 0, 6, [(0.6, 8, 0.3)]), (160, 146, 118), 0.55, 400, (8, 14)),
    ]
    mountains(image, rng, layers)
    # Cracks and ruts in the dry ground, drawn thinner towards the horizon.
    picture = Image.fromarray(np.clip(image, 0, 255).astype(np.uint8), 'RGB')
    draw = ImageDraw.Draw(picture)
    py_rng = __import__('random').Random(404)
    for _ in range(70):
        depth = py_rng.random() ** 1.8
        y0 = 385 + depth * 205
        x0 = py_rng.uniform(-20, w + 20)
        span = 8 + depth * 40
        draw.line([(x0, y0), (x0 + span, y0 + py_rng.uniform(-2, 2) * depth)],
                  fill=(120, 104, 82), width=1 if depth < 0.6 else 2)
    # Tufts of dry grass scattered over the plain.
    for _ in range(46):
        depth = py_rng.random() ** 1.5
        gx = py_rng.uniform(10, w - 10)
        gy = 382 + depth * 210
        blade = 4 + depth * 16
        for _ in range(py_rng.randint(3, 6)):
            lean = py_rng.uniform(-0.6, 0.6)
            draw.line([(gx, gy), (gx + blade * math.sin(lean), gy - blade * math.cos(lean))],
                      fill=(92, 80, 58), width=1)
    # One dead tree, the only thing standing.
    dead_tree(draw, py_rng, 430, 455, 60, math.pi / 2 + 0.06, 7, 7)
    # Two birds far off.
    for bx, by, size in [(170, 160, 8), (196, 150, 6)]:
        draw.line([(bx - size, by - size // 2), (bx, by), (bx + size, by - size // 2)],
                  fill=(70, 64, 58), width=2)
    picture = picture.filter(ImageFilter.GaussianBlur(0.5))
    # A palette of 64 colours keeps the file small; the washes survive it with dithering.
    picture = picture.quantize(colors=64, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.FLOYDSTEINBERG)
    picture.save(path, 'PNG', optimize=True)


def main() -> None:
    force = '--force' in sys.argv[1:]
    outputs = [BACKGROUND_OUT, NOT_FOUND_OUT]
    newest_input = Path(__file__).stat().st_mtime
    if not force and all(p.exists() and p.stat().st_mtime >= newest_input for p in outputs):
        return
    IMAGES_OUT.mkdir(parents=True, exist_ok=True)
    draw_background(BACKGROUND_OUT)
    draw_not_found(NOT_FOUND_OUT)
    for output in outputs:
        print(f'{output.relative_to(ROOT)}: {output.stat().st_size} bytes')


if __name__ == '__main__':
    main()
