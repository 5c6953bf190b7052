#!/usr/bin/python3
"""Lists the characters of dict.db that no font of the page's text stack can draw.

The stack is the `font-family` of `:root` in page/assets/index.css, each family found through
fontconfig as the window's web engine finds it, and a character counts as covered when the
character map of one of those fonts holds it. Headwords must all be covered (exit status 1
otherwise); for the documents and definitions the count is reported.

The page also serves faces of its own for the rare characters (CJK extension A and the
supplementary planes), cut at build time to tools/fonts/rare-codepoints.txt: their share of the
headwords with such characters is printed, and must be at least 99 % (exit status 1 otherwise).
`--write-codepoints` rewrites that list from the dictionary: the rare characters of its headwords,
documents and definitions.
Usage: coverage.py [--write-codepoints] path/to/dict.db
"""
import glob
import re
import sqlite3
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
STYLESHEET = ROOT / 'page/assets/index.css'
RARE_LIST = ROOT / 'tools/fonts/rare-codepoints.txt'
SERVED = ROOT / 'page/public/fonts'
RARE_SHARE = 0.99
GENERIC = {'serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui'}
# Controls, spaces and marks draw nothing of their own; no font needs them.
IGNORED = re.compile(r'[\x00-\x20\x7f-\xa0\u200b-\u200f\u2028-\u202e\u2060-\u206f\ufe00-\ufe0f\ufeff]')


def text_stack() -> list[str]:
    css = STYLESHEET.read_text(encoding='utf-8')
    root = re.search(r':root\s*{([^}]*)}', css)
    family = root and re.search(r'(?<![-\w])font-family:\s*([^;]+);', root.group(1))
    if not family:
        sys.exit(f'no font-family in the :root rule of {STYLESHEET}')
    return [name.strip().strip('\'"') for name in family.group(1).split(',')]


def font_files(family: str) -> list[tuple[str, int]]:
    """The files (and face indices) fontconfig holds for a family; a generic name gives its
    first match, as the engine uses it."""
    if family in GENERIC:
        out = subprocess.run(['fc-match', '--format=%{file}\t%{index}', family],
                             capture_output=True, text=True, check=True).stdout
        file, index = out.split('\t')
        return [(file, int(index))]
    out = subprocess.run(['fc-list', f':family={family}', 'file', 'index'],
                         capture_output=True, text=True, check=True).stdout
    faces = []
    for line in out.splitlines():
        match = re.match(r'(.+?): :index=(\d+)', line.strip())
        if match:
            faces.append((match.group(1), int(match.group(2))))
    return sorted(set(faces))


def character_map(file: str, index: int) -> set[int]:
    from fontTools.ttLib import TTFont

    font = TTFont(file, fontNumber=index, lazy=True)
    return set(font.getBestCmap() or {})


def code_points(db: sqlite3.Connection, sql: str) -> set[int]:
    seen: set[str] = set()
    for (text,) in db.execute(sql):
        if text:
            seen.update(text)
    return {ord(c) for c in seen if not IGNORED.match(c)}


def describe(points: set[int], limit=20) -> str:
    shown = ' '.join(f'U+{cp:04X} {chr(cp)}' for cp in sorted(points)[:limit])
    return shown + (' …' if len(points) > limit else '')


def is_rare(cp: int) -> bool:
    return 0x3400 <= cp <= 0x4DBF or cp > 0xFFFF


def write_codepoints(db: sqlite3.Connection) -> None:
    points = sorted(cp for cp in code_points(db, 'SELECT character FROM Dictionary')
                    | code_points(db, 'SELECT json FROM Dictionary')
                    | code_points(db, 'SELECT explain FROM Explain') if is_rare(cp))
    runs: list[list[int]] = []
    for cp in points:
        if runs and cp == runs[-1][1] + 1:
            runs[-1][1] = cp
        else:
            runs.append([cp, cp])
    lines = [f'{a:X}' if a == b else f'{a:X}-{b:X}' for a, b in runs]
    RARE_LIST.write_text('# The rare characters of dict.db (CJK extension A and the supplementary planes) in its\n'
                         '# headwords, documents and definitions: written by tools/fonts/coverage.py\n'
                         '# --write-codepoints; the page serves faces cut to them (tools/fonts/build.py).\n'
                         + '\n'.join(lines) + '\n', encoding='utf-8')
    print(f'fonts: {len(points)} rare code points written to {RARE_LIST.relative_to(ROOT)}')


def served_share(db: sqlite3.Connection) -> bool:
    """Prints the share of headwords with rare characters that the served faces draw whole."""
    pieces = sorted(glob.glob(str(SERVED / 'rare-*.woff2')))
    served: set[int] = set()
    for piece in pieces:
        served |= character_map(piece, 0)
    ok = True
    for label, test in [('supplementary-plane', lambda cp: cp > 0xFFFF),
                        ('extension A', lambda cp: 0x3400 <= cp <= 0x4DBF)]:
        words = [w for (w,) in db.execute('SELECT character FROM Dictionary')
                 if w and any(test(ord(c)) for c in w)]
        drawn = [w for w in words if all(ord(c) in served for c in w if is_rare(ord(c)))]
        share = len(drawn) / len(words) if words else 1.0
        ok = ok and share >= RARE_SHARE
        missing = {ord(c) for w in words for c in w if is_rare(ord(c))} - served
        print(f'fonts: served rare faces ({len(pieces)} pieces) draw {len(drawn)} of {len(words)} '
              f'headwords with {label} characters ({100 * share:.2f} %)'
              + (f'; not drawn: {describe(missing)}' if missing else ''))
    return ok


def main() -> int:
    args = sys.argv[1:]
    write = '--write-codepoints' in args
    args = [a for a in args if a != '--write-codepoints']
    if len(args) != 1:
        sys.exit(__doc__)
    if write:
        write_codepoints(sqlite3.connect(f'file:{args[0]}?mode=ro', uri=True))
        return 0
    covered: set[int] = set()
    found = []
    for family in text_stack():
        faces = font_files(family)
        if faces:
            found.append(family)
        for file, index in faces:
            covered |= character_map(file, index)
    print(f'fonts: text stack families installed: {", ".join(found)}')

    db = sqlite3.connect(f'file:{args[0]}?mode=ro', uri=True)
    headwords = code_points(db, 'SELECT character FROM Dictionary')
    texts = code_points(db, 'SELECT json FROM Dictionary') | code_points(
        db, 'SELECT explain FROM Explain')
    texts -= headwords
    missing_headwords = headwords - covered
    missing_texts = texts - covered
    print(f'fonts: headword code points {len(headwords)}, not covered {len(missing_headwords)}'
          + (f': {describe(missing_headwords)}' if missing_headwords else ''))
    print(f'fonts: other text code points {len(texts)}, not covered {len(missing_texts)}'
          + (f': {describe(missing_texts)}' if missing_texts else ''))
    served_ok = served_share(db)
    return 1 if missing_headwords or not served_ok else 0


if __name__ == '__main__':
    sys.exit(main())
