// 說文解字 with 段玉裁's notes (shuowen/shuowen.jsonl): one sense per record, "《說文》：…".
import { readFileSync } from 'node:fs';
import { SenseType } from './entry.js';
import { type MaterialIndex, plainText, push } from './material.js';
import type { Glyphs } from './glyphs.js';
import { isFanqieNote } from './noise.js';
import { splitTone } from './pinyin.js';

interface Record {
  wordhead?: string;
  explanation?: string;
  pinyin_full?: string;
  duan_notes?: { explanation?: string; note?: string }[];
}

export function readShuowen(path: string, glyphs?: Glyphs): MaterialIndex {
  const text = (raw: string) => (glyphs ? glyphs.descriptions(plainText(raw)) : plainText(raw));
  const out: MaterialIndex = new Map();
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    if (!line.trim()) continue;
    const r = JSON.parse(line) as Record;
    const head = r.wordhead?.trim();
    const explanation = text(r.explanation ?? '');
    if (!head || !explanation || [...head].length !== 1) continue;
    const notes = (r.duan_notes ?? [])
      .map((d) => text(d.note ?? ''))
      .filter((n) => n && !isFanqieNote(n));
    const py = r.pinyin_full?.replace(/ɡ/g, 'g').trim();
    const t = py ? splitTone(py.split(/\s+/)[0]) : undefined;
    push(out, head, {
      reading: t ? { bare: new Set([t.bare]), tones: [t.tone] } : undefined,
      sense: {
        type: SenseType.shuowen,
        explain: `《說文》：${explanation}`,
        ...(notes.length ? { examples: notes.map((n) => `段注：${n}`) } : {}),
      },
    });
  }
  return out;
}
