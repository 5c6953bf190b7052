import { describe, expect, it } from 'vitest';
import { simplifiedList, toSimplified, toTraditional, traditionalList } from '../data/convert';

// Positions (from 1) of every character that occurs more than once in a list.
function repeated(list: string): Record<string, number[]> {
  const positions: Record<string, number[]> = {};
  [...list].forEach((c, i) => (positions[c] ??= []).push(i + 1));
  return Object.fromEntries(Object.entries(positions).filter(([, at]) => at.length > 1));
}

describe('conversion lists', () => {
  it('pair 2520 BMP ideographs in the expected ranges, never a character with itself', () => {
    for (const list of [simplifiedList, traditionalList]) {
      expect(list.length).toBe(2520);
      expect([...list].length).toBe(2520);
    }
    const codes = (list: string) => [...list].map((c) => c.charCodeAt(0));
    expect(Math.min(...codes(simplifiedList))).toBe(0x4e00);
    expect(Math.max(...codes(simplifiedList))).toBe(0x9f99);
    expect(Math.min(...codes(traditionalList))).toBe(0x4e1f);
    expect(Math.max(...codes(traditionalList))).toBe(0x9f90);
    for (let i = 0; i < 2520; i++) expect(simplifiedList[i]).not.toBe(traditionalList[i]);
  });

  it('keep the simplified side ascending up to position 2507, but for 呵 at 260', () => {
    const out: number[] = [];
    for (let p = 2; p <= 2507; p++) {
      if (simplifiedList.charCodeAt(p - 1) <= simplifiedList.charCodeAt(p - 2)) out.push(p);
    }
    expect(out).toEqual([260]);
    expect(simplifiedList[259]).toBe('呵');
    expect(simplifiedList[258]).toBe('嗫');
  });

  it('hold exactly the repeated characters of the tables, with their partners', () => {
    const partners = (list: string, other: string) =>
      Object.fromEntries(
        Object.entries(repeated(list)).map(([c, at]) => [
          c,
          { at, to: at.map((p) => other[p - 1]).join('') },
        ]),
      );
    expect(partners(simplifiedList, traditionalList)).toEqual({
      历: { at: [177, 2508], to: '曆歷' },
      复: { at: [319, 2515], to: '複復' },
      签: { at: [1044, 2520], to: '簽籤' },
      钟: { at: [1837, 2517], to: '鍾鐘' },
    });
    expect(partners(traditionalList, simplifiedList)).toEqual({
      餘: { at: [64, 2224], to: '余馀' },
      謔: { at: [268, 1565], to: '嚯谑' },
      壟: { at: [290, 291], to: '垄垅' },
      墊: { at: [297, 306], to: '垫埝' },
      強: { at: [455, 865], to: '强犟' },
      滾: { at: [804, 997], to: '滚磙' },
      濫: { at: [811, 816], to: '滥漤' },
      線: { at: [1103, 1184], to: '线缐' },
      鍾: { at: [1837, 1981], to: '钟锺' },
      飆: { at: [2191, 2192], to: '飙飚' },
      鯰: { at: [2322, 2369], to: '鲇鲶' },
    });
  });

  it('share exactly 勐, 猛 and 镟 between the two lists', () => {
    const both = [...new Set(simplifiedList)].filter((c) => traditionalList.includes(c));
    expect(both.sort()).toEqual(['勐', '猛', '镟'].sort());
    expect([simplifiedList.indexOf('勐') + 1, traditionalList.indexOf('勐') + 1]).toEqual([
      158, 2516,
    ]);
    expect([simplifiedList.indexOf('猛') + 1, traditionalList.indexOf('猛') + 1]).toEqual([
      2516, 158,
    ]);
    expect([simplifiedList.indexOf('镟') + 1, traditionalList.indexOf('镟') + 1]).toEqual([
      2012, 996,
    ]);
  });
});

describe('toTraditional and toSimplified', () => {
  // [input, toTraditional(input), toSimplified(input)]
  const cases: [string, string, string][] = [
    ['汉语', '漢語', '汉语'],
    ['漢語', '漢語', '汉语'],
    ['汉語', '漢語', '汉语'],
    ['历', '曆', '历'],
    ['歷', '歷', '历'],
    ['曆', '曆', '历'],
    ['一', '壹', '一'],
    ['壹', '壹', '一'],
    ['台志制准注范皋', '臺誌製準註範臯', '台志制准注范皋'],
    ['臺誌製準註範臯', '臺誌製準註範臯', '台志制准注范皋'],
    ['謔', '謔', '嚯'],
    ['馀', '餘', '馀'],
    ['餘', '餘', '余'],
    ['复签钟', '複簽鍾', '复签钟'],
    ['復籤鐘', '復籤鐘', '复签钟'],
    ['鍾', '鍾', '钟'],
    ['猛', '勐', '勐'],
    ['勐', '猛', '猛'],
    ['镟', '鏇', '碹'],
    ['碹', '镟', '碹'],
    ['說', '說', '说'],
    ['', '', ''],
    ['abc 123 | ～%_', 'abc 123 | ～%_', 'abc 123 | ～%_'],
    ['かな', 'かな', 'かな'],
    ['𠀀书𪚥', '𠀀書𪚥', '𠀀书𪚥'],
  ];
  it.each(cases)('%s', (input, traditional, simplified) => {
    expect(toTraditional(input)).toBe(traditional);
    expect(toSimplified(input)).toBe(simplified);
  });

  it('convert each character once and keep the length', () => {
    // 猛 -> 勐 must not be converted again to 猛 within one call.
    expect(toTraditional('猛勐猛')).toBe('勐猛勐');
    const all = toTraditional(simplifiedList);
    expect(all.length).toBe(simplifiedList.length);
  });
});
