#!/usr/bin/python3
"""Makes the page's own fonts and pictures, served from the app origin with the page.

  page/public/fonts/xingkai.woff2   Zhi Mang Xing (running script), cut to the calligraphic texts
  page/public/fonts/wenkai.woff2    LXGW WenKai (kaishu), the same characters, for any the first lacks
  page/public/fonts/rare-*.woff2    the rare characters of the dictionary (CJK extension A and the
                                    supplementary planes, tools/fonts/rare-codepoints.txt) cut from
                                    HanaMinA/B in pieces by code point, renamed (the licence reserves
                                    the fonts' names), declared in page/assets/rareFonts.css with
                                    unicode-range, so a piece is fetched only when drawn
  page/public/images/background.jpg a green-hills ink-wash landscape behind every view
  page/public/images/not-found.png  an empty wilderness for the not-found card

Everything is drawn from fixed seeds, so a build gives the same bytes each time. Runs only
when an input is newer than its outputs.
Usage: build.py [--force]
"""
import io
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TEXTS = ROOT / 'page/app/calligraphyTexts.ts'
FONTS_OUT = ROOT / 'page/public/fonts'
IMAGES_OUT = ROOT / 'page/public/images'
XING_CSS = ROOT / 'node_modules/@fontsource/zhi-mang-xing/400.css'
KAI_TTF = Path('/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf')
RARE_LIST = ROOT / 'tools/fonts/rare-codepoints.txt'
HANA = [('a', Path('/usr/share/fonts/truetype/hanazono/HanaMinA.ttf')),
        ('b', Path('/usr/share/fonts/truetype/hanazono/HanaMinB.ttf'))]
RARE_CSS = ROOT / 'page/assets/rareFonts.css'
RARE_FAMILY = 'Yanhai Rare'
# About 200 KB of woff2 a piece: one rare character costs the engine little to fetch and decode.
RARE_PIECE = 800

XING_OUT = FONTS_OUT / 'xingkai.woff2'
KAI_OUT = FONTS_OUT / 'wenkai.woff2'
BACKGROUND_OUT = IMAGES_OUT / 'background.jpg'
NOT_FOUND_OUT = IMAGES_OUT / 'not-found.png'


def calligraphy_text() -> str:
    """Every character of the string literals of the texts module, sorted, without repeats."""
    literals = re.findall(r"'([^'\\\n]*)'", TEXTS.read_text(encoding='utf-8'))
    if not literals:
        sys.exit(f'no texts found in {TEXTS}')
    return ''.join(sorted(set(''.join(literals))))


# ---------------------------------------------------------------------------------------- fonts


def parse_ranges(spec: str) -> list[tuple[int, int]]:
    ranges = []
    for part in spec.split(','):
        part = part.strip().removeprefix('U+').removeprefix('u+')
        low, _, high = part.partition('-')
        ranges.append((int(low, 16), int(high or low, 16)))
    return ranges


def xing_chunks() -> list[tuple[Path, list[tuple[int, int]]]]:
    """The font package ships the face in pieces by Unicode range; returns each piece's file."""
    css = XING_CSS.read_text()
    chunks = []
    for block in re.findall(r'@font-face\s*{([^}]*)}', css):
        url = re.search(r'url\(\./(files/[^)]+\.woff2)\)', block)
        ranges = re.search(r'unicode-range:\s*([^;]+);', block)
        if url and ranges:
            chunks.append((XING_CSS.parent / url.group(1), parse_ranges(ranges.group(1))))
    if not chunks:
        sys.exit(f'no font pieces listed in {XING_CSS}')
    return chunks


def subset(font, codepoints: set[int], layout=True):
    from fontTools import subset as fts

    options = fts.Options()
    if not layout:
        # Pieces to be merged: their layout tables are empty, which the merger cannot take.
        options.drop_tables += ['GSUB', 'GPOS', 'GDEF']
    options.name_IDs = ['*']  # keeps the copyright and licence records
    options.name_languages = ['*']
    options.hinting = False
    options.layout_features = ['*']
    options.notdef_outline = True
    subsetter = fts.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)
    return font


def build_xing(text: str) -> None:
    from fontTools.merge import Merger
    from fontTools.ttLib import TTFont

    wanted = {ord(c) for c in text}
    pieces = []
    for path, ranges in xing_chunks():
        inside = {cp for cp in wanted if any(low <= cp <= high for low, high in ranges)}
        if not inside:
            continue
        font = subset(TTFont(path), inside, layout=False)
        buffer = io.BytesIO()
        font.flavor = None
        font.save(buffer)
        buffer.seek(0)
        pieces.append(buffer)
    if not pieces:
        sys.exit('the running-script face covers none of the calligraphic texts')
    merged = Merger().merge(pieces) if len(pieces) > 1 else TTFont(pieces[0])
    merged.flavor = 'woff2'
    merged.save(XING_OUT)


def build_kai(text: str) -> None:
    from fontTools.ttLib import TTFont

    font = subset(TTFont(KAI_TTF), {ord(c) for c in text})
    font.flavor = 'woff2'
    font.save(KAI_OUT)


def read_codepoints(path: Path) -> list[int]:
    """Code points of a list file: one "XXXX" or "XXXX-YYYY" (hexadecimal) a line, # comments."""
    points = []
    for line in path.read_text(encoding='utf-8').splitlines():
        line = line.split('#')[0].strip()
        if line:
            low, _, high = line.partition('-')
            points.extend(range(int(low, 16), int(high or low, 16) + 1))
    return sorted(set(points))


def spans(points: list[int], gap: int = 256) -> str:
    """A unicode-range for sorted code points: runs merged across gaps of up to `gap`, so that
    the range stays short but never takes in a block the piece has nothing of (the common
    ideographs between extension A and the supplementary planes)."""
    runs: list[list[int]] = []
    for cp in points:
        if runs and cp - runs[-1][1] <= gap:
            runs[-1][1] = cp
        else:
            runs.append([cp, cp])
    return ', '.join(f'U+{a:X}' if a == b else f'U+{a:X}-{b:X}' for a, b in runs)


def rename(font, family: str) -> None:
    """Gives the cut face names of its own: the fonts' licence (OFL) reserves their names for the
    unmodified fonts. Copyright, licence and version records stay."""
    postscript = family.replace(' ', '')
    names = {1: family, 3: f'{postscript}-Regular', 4: family, 6: f'{postscript}-Regular',
             16: family, 17: 'Regular'}
    table = font['name']
    table.names = [n for n in table.names if n.nameID not in names]
    for name_id, text in names.items():
        table.setName(text, name_id, 3, 1, 0x409)
        table.setName(text, name_id, 1, 0, 0)


def build_rare() -> list[Path]:
    """Cuts HanaMinA (first) and HanaMinB (the rest) to the listed code points, in pieces of
    RARE_PIECE of them, and writes the stylesheet that declares them. Each piece's range spans its
    code points with small gaps filled in: a short stylesheet, and a character in such a gap is
    drawn by the next piece or family that holds it."""
    from fontTools.ttLib import TTFont

    wanted = read_codepoints(RARE_LIST)
    left = set(wanted)
    rules, written = [], []
    for letter, path in HANA:
        cmap = set(TTFont(path, lazy=True).getBestCmap())
        mine = sorted(left & cmap)
        left -= cmap
        if not mine:
            continue
        # One cut to every listed character first; the pieces come from that smaller face.
        whole = io.BytesIO()
        cut = subset(TTFont(path), set(mine), layout=False)
        cut.flavor = None
        cut.save(whole)
        for number, start in enumerate(range(0, len(mine), RARE_PIECE)):
            piece = mine[start:start + RARE_PIECE]
            whole.seek(0)
            font = subset(TTFont(whole), set(piece), layout=False)
            rename(font, f'{RARE_FAMILY} {letter.upper()}{number:02d}')
            font.flavor = 'woff2'
            out = FONTS_OUT / f'rare-{letter}{number:02d}.woff2'
            font.save(out)
            written.append(out)
            # Also a face of Roboto, the kit's text face, at every weight: the widgets' text (a
            # stack the page does not set) then draws the rare characters in them too.
            for family, weight in [(RARE_FAMILY, ''), ('Roboto', '\n  font-weight: 100 900;')]:
                rules.append(f"""@font-face {{
  font-family: '{family}';{weight}
  src: url('/fonts/{out.name}') format('woff2');
  font-display: swap;
  unicode-range: {spans(piece)};
}}""")
    header = ('/* Generated by tools/fonts/build.py from tools/fonts/rare-codepoints.txt: the rare\n'
              '   characters of the dictionary, cut from HanaMinA/B (SIL OFL 1.1). Not kept in git. */\n')
    RARE_CSS.write_text(header + '\n'.join(rules) + '\n', encoding='utf-8')
    return written


# ------------------------------------------------------------------------------------- pictures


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
    inputs = [Path(__file__), TEXTS, XING_CSS, KAI_TTF, RARE_LIST] + [path for _, path in HANA]
    outputs = [XING_OUT, KAI_OUT, BACKGROUND_OUT, NOT_FOUND_OUT, RARE_CSS]
    for needed in inputs:
        if not needed.exists():
            sys.exit(f'{needed} is missing (tools/prepare.sh installs it)')
    newest_input = max(p.stat().st_mtime for p in inputs)
    if not force and all(p.exists() and p.stat().st_mtime >= newest_input for p in outputs):
        return
    FONTS_OUT.mkdir(parents=True, exist_ok=True)
    IMAGES_OUT.mkdir(parents=True, exist_ok=True)
    text = calligraphy_text()
    build_xing(text)
    build_kai(text)
    draw_background(BACKGROUND_OUT)
    draw_not_found(NOT_FOUND_OUT)
    for stale in FONTS_OUT.glob('rare-*.woff2'):
        stale.unlink()
    pieces = build_rare()
    print(f'{len(pieces)} rare-character pieces: {sum(p.stat().st_size for p in pieces)} bytes')
    for output in outputs:
        print(f'{output.relative_to(ROOT)}: {output.stat().st_size} bytes')


if __name__ == '__main__':
    main()
