#!/usr/bin/python3
"""Makes the page's own fonts, served from the app origin with the page (its pictures are drawn by
tools/pictures/draw.py).

  page/public/fonts/xingkai.woff2   Zhi Mang Xing (running script), cut to the calligraphic texts
  page/public/fonts/wenkai.woff2    LXGW WenKai (kaishu), the same characters, for any the first lacks
  page/public/fonts/rare-*.woff2    the rare characters of the dictionary (CJK extension A and the
                                    supplementary planes, tools/fonts/rare-codepoints.txt) cut from
                                    HanaMinA/B in pieces by code point, renamed (the licence reserves
                                    the fonts' names), declared in page/assets/rareFonts.css with
                                    unicode-range, so a piece is fetched only when drawn

A build gives the same bytes each time. Runs only when an input is newer than its outputs.
Usage: build.py [--force]
"""
import io
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TEXTS = ROOT / 'page/app/calligraphyTexts.ts'
FONTS_OUT = ROOT / 'page/public/fonts'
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


def main() -> None:
    force = '--force' in sys.argv[1:]
    inputs = [Path(__file__), TEXTS, XING_CSS, KAI_TTF, RARE_LIST] + [path for _, path in HANA]
    outputs = [XING_OUT, KAI_OUT, RARE_CSS]
    for needed in inputs:
        if not needed.exists():
            sys.exit(f'{needed} is missing (tools/prepare.sh installs it)')
    newest_input = max(p.stat().st_mtime for p in inputs)
    if not force and all(p.exists() and p.stat().st_mtime >= newest_input for p in outputs):
        return
    FONTS_OUT.mkdir(parents=True, exist_ok=True)
    text = calligraphy_text()
    build_xing(text)
    build_kai(text)
    for stale in FONTS_OUT.glob('rare-*.woff2'):
        stale.unlink()
    pieces = build_rare()
    print(f'{len(pieces)} rare-character pieces: {sum(p.stat().st_size for p in pieces)} bytes')
    for output in outputs:
        print(f'{output.relative_to(ROOT)}: {output.stat().st_size} bytes')


if __name__ == '__main__':
    main()
