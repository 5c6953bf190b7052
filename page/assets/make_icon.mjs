// Draws the page's app icon, a weathered oracle-bone fragment with carved signs and drilled
// hollows, and writes it twice: oracle.svg (a 64x64 SVG wrapping a 64x64 RGBA PNG, shown in the
// top bars) and ../public/favicon.svg (the same drawing as vector shapes).
// Run: node page/assets/make_icon.mjs
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const SIZE = 64;
const SUB = 4; // samples per pixel side

// The broken outline of the fragment, clockwise, in pixels.
const OUTLINE = [
  [15, 5],
  [24, 3],
  [31, 5],
  [40, 2],
  [49, 6],
  [56, 13],
  [58, 24],
  [55, 33],
  [59, 43],
  [55, 52],
  [49, 55],
  [45, 61],
  [39, 56],
  [33, 60],
  [27, 55],
  [21, 60],
  [13, 56],
  [7, 47],
  [9, 37],
  [5, 27],
  [8, 14],
];
// Carved strokes: 日 at the upper left, 人 at the upper right, 卜 (the crack sign) below.
const STROKES = [
  [
    [16, 14],
    [28, 14],
    [28, 27],
    [16, 27],
    [16, 14],
  ],
  [
    [16, 20.5],
    [28, 20.5],
  ],
  [
    [42, 11],
    [36, 27],
  ],
  [
    [41, 17],
    [48, 26],
  ],
  [
    [30, 33],
    [30, 51],
  ],
  [
    [30, 40],
    [38, 35],
  ],
];
const CRACKS = [
  [
    [56, 35],
    [50, 38],
    [47, 44],
    [42, 45],
  ],
  [
    [9, 42],
    [14, 43],
    [17, 47],
  ],
];
// Drilled hollows on the back show through as dark ovals.
const HOLLOWS = [
  [14, 40, 3, 4.5],
  [47, 48, 2.6, 4],
];

const BONE = [184, 132, 78];
const BONE_DARK = [132, 86, 44];
const CARVING = [74, 40, 18];
const RIM = [105, 66, 32];

function inside(x, y) {
  let hit = false;
  for (let i = 0, j = OUTLINE.length - 1; i < OUTLINE.length; j = i++) {
    const [xi, yi] = OUTLINE[i];
    const [xj, yj] = OUTLINE[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) hit = !hit;
  }
  return hit;
}

function segmentDistance(x, y, [ax, ay], [bx, by]) {
  const dx = bx - ax;
  const dy = by - ay;
  const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - ax - t * dx, y - ay - t * dy);
}

function polylineDistance(x, y, line) {
  let best = Infinity;
  for (let i = 1; i < line.length; i++)
    best = Math.min(best, segmentDistance(x, y, line[i - 1], line[i]));
  return best;
}

// Smooth value noise from a fixed hash, for the mottled, worn surface.
function hash(ix, iy) {
  let h = (ix * 374761393 + iy * 668265263) >>> 0;
  h = Math.imul(h ^ (h >>> 13), 1274126177) >>> 0;
  return ((h ^ (h >>> 16)) >>> 0) / 4294967295;
}
function noise(x, y) {
  const ix = Math.floor(x);
  const iy = Math.floor(y);
  const fx = x - ix;
  const fy = y - iy;
  const sx = fx * fx * (3 - 2 * fx);
  const sy = fy * fy * (3 - 2 * fy);
  const top = hash(ix, iy) * (1 - sx) + hash(ix + 1, iy) * sx;
  const bottom = hash(ix, iy + 1) * (1 - sx) + hash(ix + 1, iy + 1) * sx;
  return top * (1 - sy) + bottom * sy;
}

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);

function colourAt(x, y) {
  const edge = polylineDistance(x, y, [...OUTLINE, OUTLINE[0]]);
  if (edge < 1.1) return RIM;
  if (STROKES.some((line) => polylineDistance(x, y, line) < 1.5)) return CARVING;
  if (CRACKS.some((line) => polylineDistance(x, y, line) < 0.55)) return BONE_DARK;
  for (const [cx, cy, rx, ry] of HOLLOWS) {
    const d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2;
    if (d < 1) return mix(BONE_DARK, CARVING, 0.5 * (1 - d));
  }
  const wear = 0.6 * noise(x / 6, y / 6) + 0.4 * noise(x / 2.5, y / 2.5);
  const rim = Math.max(0, 1 - (edge - 1.1) / 5);
  return mix(BONE, BONE_DARK, Math.min(1, 0.55 * wear + 0.5 * rim));
}

function drawRgba() {
  const pixels = Buffer.alloc(SIZE * SIZE * 4);
  for (let py = 0; py < SIZE; py++) {
    for (let px = 0; px < SIZE; px++) {
      let r = 0,
        g = 0,
        b = 0,
        covered = 0;
      for (let sy = 0; sy < SUB; sy++) {
        for (let sx = 0; sx < SUB; sx++) {
          const x = px + (sx + 0.5) / SUB;
          const y = py + (sy + 0.5) / SUB;
          if (!inside(x, y)) continue;
          const [cr, cg, cb] = colourAt(x, y);
          r += cr;
          g += cg;
          b += cb;
          covered++;
        }
      }
      const at = (py * SIZE + px) * 4;
      if (covered) {
        pixels[at] = Math.round(r / covered);
        pixels[at + 1] = Math.round(g / covered);
        pixels[at + 2] = Math.round(b / covered);
        pixels[at + 3] = Math.round((255 * covered) / (SUB * SUB));
      }
    }
  }
  return pixels;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function encodePng(rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(SIZE, 0);
  header.writeUInt32BE(SIZE, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter method choice, no interlace
  const rows = [];
  for (let y = 0; y < SIZE; y++)
    rows.push(Buffer.from([0]), rgba.subarray(y * SIZE * 4, (y + 1) * SIZE * 4));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const png = encodePng(drawRgba());
const here = new URL('.', import.meta.url);
writeFileSync(
  new URL('oracle.svg', here),
  '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">' +
    `<image width="64" height="64" href="data:image/png;base64,${png.toString('base64')}"/></svg>\n`,
);

const points = (line) => line.map(([x, y]) => `${x},${y}`).join(' ');
const hex = (rgb) => '#' + rgb.map((v) => v.toString(16).padStart(2, '0')).join('');
writeFileSync(
  new URL('../public/favicon.svg', here),
  [
    '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
    `<polygon points="${points(OUTLINE)}" fill="${hex(BONE)}" stroke="${hex(RIM)}" stroke-width="2" stroke-linejoin="round"/>`,
    ...HOLLOWS.map(
      ([cx, cy, rx, ry]) =>
        `<ellipse cx="${cx}" cy="${cy}" rx="${rx}" ry="${ry}" fill="${hex(BONE_DARK)}"/>`,
    ),
    ...CRACKS.map(
      (l) =>
        `<polyline points="${points(l)}" fill="none" stroke="${hex(BONE_DARK)}" stroke-width="1.1"/>`,
    ),
    ...STROKES.map(
      (l) =>
        `<polyline points="${points(l)}" fill="none" stroke="${hex(CARVING)}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>`,
    ),
    '</svg>',
    '',
  ].join('\n'),
);
