import { fireEvent, render, screen, within } from '@testing-library/react';
import Chip from '@mui/material/Chip';
import { createTheme } from '@mui/material/styles';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Block, Entry } from '../data/entry';
import { readEntry } from '../data/readEntry';
import { expandTilde } from '../app/lookupFromEntry';
import { renderView } from '../tests/support/viewTesting';
import { EntryList } from './EntryList';
import { NotFoundCard } from './NotFoundCard';
import { firstScreen } from './firstScreen';

const block = (
  character: string,
  pronunciation: string,
  content: Block['content'],
  more = {},
): Block => ({
  header: { character, pronunciation, ...more },
  content,
});

function renderEntries(entries: Entry[]) {
  const view = renderView(<EntryList entries={entries} />);
  const published: string[] = [];
  view.bus.on('search', (text) => published.push(text));
  // The first element is what EntryList drew; the address display follows it.
  const shown = () => view.container.firstElementChild?.textContent;
  return { ...view, published, shown };
}

const headings = () => screen.queryAllByRole('heading', { level: 1 }).map((h) => h.textContent);
const buttons = () => screen.queryAllByRole('button').map((b) => b.textContent);
const style = (element: Element) => getComputedStyle(element);

// The smallest element that holds both.
function commonAncestor(a: HTMLElement, b: HTMLElement): HTMLElement | null {
  let at: HTMLElement | null = a;
  while (at && !at.contains(b)) at = at.parentElement;
  return at;
}

// What a chip's look is made of, on the chip and on its label. The kit's chips set a margin of 0
// that the entry's chips replace by one rule of their own.
const CHIP_LOOK = [
  'display',
  'align-items',
  'justify-content',
  'position',
  'box-sizing',
  'max-width',
  'height',
  'padding',
  'border',
  'border-radius',
  'outline',
  'background-color',
  'color',
  'font-family',
  'font-size',
  'line-height',
  'white-space',
  'vertical-align',
  'text-decoration',
  'cursor',
  'user-select',
  'transition',
  'overflow',
  'text-overflow',
  'padding-left',
  'padding-right',
];

const INFO = 'rgb(2, 136, 209)';
const SECONDARY = 'rgb(156, 39, 176)';
const SUCCESS = 'rgb(46, 125, 50)';

describe('EntryList', () => {
  it('shows exactly the not-found card for an empty list', () => {
    const alone = render(<NotFoundCard />).container.innerHTML;
    const { container } = renderEntries([]);
    expect(container.firstElementChild?.outerHTML).toBe(alone);
  });

  it('puts every entry into one raised card, in order', () => {
    renderEntries([
      { character: '一', blocks: [block('一', 'yī', [])] },
      { character: '壹', blocks: [block('壹', 'yī', [])] },
    ]);
    expect(headings()).toEqual(['一', '壹']);
    const [first, second] = screen.getAllByRole('heading', { level: 1 });
    const card = commonAncestor(first, second)!;
    expect(style(card).getPropertyValue('--Paper-shadow')).toBe(createTheme().shadows[8]);
  });
});

describe('EntryCard sections follow the presence rule of the stored document', () => {
  // The page's own stylesheet, which draws the word chips.
  beforeAll(() => {
    const sheet = document.createElement('style');
    sheet.textContent = readFileSync(resolve(__dirname, '../assets/index.css'), 'utf8');
    document.head.append(sheet);
    return () => sheet.remove();
  });

  it.each<[string, object, string[], string[], string]>([
    ['no blocks: the headword alone', {}, ['字'], [], '字'],
    ['null blocks, as missing', { blocks: null }, ['字'], [], '字'],
    ['an empty blocks list: no heading at all', { blocks: [] }, [], [], ''],
    ['an empty prefix list: the label alone', { prefix: [] }, ['字'], [], '字词头'],
    [
      'prefix, related and link in this order',
      { link: '～子', related: ['文'], prefix: ['～母'] },
      ['字'],
      ['～母', '文', '～子'],
      '字词头～母相关词文见 `～子`',
    ],
    ['an empty link: no link row', { link: '' }, ['字'], [], '字'],
    ['false and 0 count as absent', { prefix: false, link: 0 }, ['字'], [], '字'],
    [
      'values of the wrong kind are read as their kind',
      { blocks: [null, 7], prefix: '～母', related: [3, {}], link: 5 },
      [],
      ['3', '', '5'],
      '词头相关词3见 `5`',
    ],
    [
      'a sense that is not an object, as an empty one',
      {
        blocks: [
          { header: { character: '字', pronunciation: 'zì' }, content: [[null, { explain: 7 }]] },
        ],
      },
      ['字'],
      [],
      '字zì17',
    ],
  ])('%s', (_name, document, wantHeadings, wantWords, wantText) => {
    const { shown } = renderEntries([readEntry('字', document)]);
    expect(headings()).toEqual(wantHeadings);
    expect(buttons()).toEqual(wantWords);
    expect(shown()).toBe(wantText);
  });

  it('writes the link row as 见 `chip`', () => {
    renderEntries([{ character: '字', link: '～子' }]);
    const chip = screen.getByRole('button', { name: '～子' });
    expect(chip.parentElement?.textContent).toBe('见 `～子`');
  });

  it('gives the label chips no click action and the word chips one, in their colours', () => {
    renderEntries([{ character: '字', prefix: ['～母'], related: ['文'], link: '～' }]);
    for (const [label, colour] of [
      ['词头', INFO],
      ['相关词', SECONDARY],
    ]) {
      expect(screen.queryByRole('button', { name: label })).toBeNull();
      // A filled chip: the colour is its background.
      expect(style(screen.getByText(label).parentElement!).backgroundColor).toBe(colour);
    }
    for (const [word, colour] of [
      ['～母', INFO],
      ['文', SECONDARY],
      ['～', SUCCESS],
    ]) {
      // An outlined small chip: the colour is its text, the background stays clear.
      const chip = style(screen.getByRole('button', { name: word }));
      expect([chip.color, chip.backgroundColor, chip.height]).toEqual([
        colour,
        'rgba(0, 0, 0, 0)',
        '24px',
      ]);
    }
  });

  it.each(['info', 'secondary'] as const)(
    'draws a %s word chip exactly as the kit draws its small outlined clickable chip',
    (color) => {
      renderEntries([{ character: '字', [color === 'info' ? 'prefix' : 'related']: ['～母'] }]);
      render(<Chip size="small" variant="outlined" color={color} label="kit" onClick={() => {}} />);
      const ours = screen.getByRole('button', { name: '～母' });
      const kit = screen.getByRole('button', { name: 'kit' });
      const look = (chip: HTMLElement) =>
        [chip, chip.firstElementChild!].map((element) =>
          Object.fromEntries(
            // Lists are compared without the spaces that line breaks in a stylesheet leave.
            CHIP_LOOK.map((name) => [
              name,
              style(element)
                .getPropertyValue(name)
                .replace(/\s*,\s*/g, ','),
            ]),
          ),
        );
      expect(look(ours)).toEqual(look(kit));
      expect(ours.getAttribute('tabindex')).toBe(kit.getAttribute('tabindex'));
    },
  );
});

describe('EntryBlock', () => {
  it('shows pronunciation and the present header fields, in order, with bold labels', () => {
    renderEntries([
      readEntry('行', {
        blocks: [
          block('行', 'xíng', [], { variant: '衜', strokes: 6, radical: '行', struct: '左右结构' }),
          block('行', 'xìng', [], { strokes: 0, radical: '' }),
        ],
      }),
    ]);
    // The sub-header follows the title, the pronunciation.
    const facts = (title: string) => screen.getByText(title).nextElementSibling!;
    expect(facts('xíng').textContent).toBe('部首:行笔画:6结构:左右结构异体字:衜');
    for (const label of ['部首:', '笔画:', '结构:', '异体字:']) {
      expect(within(facts('xíng') as HTMLElement).getByText(label).tagName).toBe('B');
    }
    expect(facts('xìng').textContent).toBe('');
  });

  it('numbers groups from 1 in every block, with an inset divider between groups', () => {
    const group = (text: string) => [{ explain: text }];
    renderEntries([
      {
        character: '行',
        blocks: [
          block('行', 'xíng', [group('甲'), group('乙'), group('丙')]),
          block('行', 'háng', [group('丁')]),
        ],
      },
    ]);
    expect(screen.getAllByText(/^\d+$/).map((a) => a.textContent)).toEqual(['1', '2', '3', '1']);
    // Lines between groups, hidden from assistive technology: not items of the list.
    const dividers = screen.getAllByRole('separator', { hidden: true });
    for (const divider of dividers) expect(divider).toHaveAttribute('aria-hidden', 'true');
    expect(dividers).toHaveLength(2);
    const firstBlock = screen.getByText('甲').closest('ul')?.parentElement?.closest('ul');
    for (const divider of dividers) {
      expect(divider.parentElement).toBe(firstBlock);
      expect(style(divider).marginLeft).toBe('72px'); // past the number column
    }
  });

  it('shows senses and sub-senses with their bold rules, examples and plain text', () => {
    renderEntries([
      {
        character: '一',
        blocks: [
          block('一', 'yī', [
            [
              {
                type: '說文',
                explain: '<b>數</b>名。',
                examples: ['例一', '例二'],
                subcontent: [
                  { type: '引', explain: '同一。', examples: ['子例'] },
                  { explain: '專一。' },
                ],
              },
              { explain: '無類。' },
            ],
          ]),
        ],
      },
    ]);
    const label = screen.getByText('[說文]');
    expect(label.tagName).toBe('B');
    expect(label.textContent).toBe('[說文] ');
    const primary = label.parentElement!;
    expect(primary.textContent).toBe('[說文] <b>數</b>名。');
    expect(primary.querySelectorAll('b')).toHaveLength(1); // the markup stayed text
    const secondary = within(primary.nextElementSibling as HTMLElement);
    expect(secondary.getByText('例一')).toBeInTheDocument();
    expect(secondary.getByText('例二')).toBeInTheDocument();
    expect(secondary.getByText('子例')).toBeInTheDocument();
    const subLabels = [secondary.getByText('[引] 同一。'), secondary.getByText('專一。')];
    expect(subLabels.map((b) => [b.tagName, b.textContent])).toEqual([
      ['B', '[引] 同一。'],
      ['B', ' 專一。'],
    ]);
    const plain = screen.getByText('無類。');
    expect(plain.textContent).toBe('無類。');
    expect(plain.querySelector('b')).toBeNull();
  });
});

describe('chips look their word up', () => {
  it.each([
    ['～心', '一', '一心'],
    ['～～如故', '一', '一如故'],
    ['～而～之', '一', '一而一之'],
    ['壹', '一', '壹'],
    ['～子', '$&', '$&子'],
  ])('%s with headword %s publishes %s', (word, headword, want) => {
    expect(expandTilde(word, headword)).toBe(want);
  });

  it('publishes with the entry headword, never the block heading', () => {
    const { published } = renderEntries([
      {
        character: '行',
        blocks: [block('衍', 'yǎn', [])],
        prefix: ['～人'],
        related: ['～～李'],
        link: '～',
      },
    ]);
    fireEvent.click(screen.getByRole('button', { name: '～人' }));
    fireEvent.click(screen.getByRole('button', { name: '～～李' }));
    fireEvent.click(screen.getByRole('button', { name: '～' }));
    expect(published).toEqual(['行人', '行李', '行']);
  });

  it('looks a word chip up with Enter and Space, as a button, and lets Escape leave it', () => {
    const { published } = renderEntries([{ character: '行', prefix: ['～人', '～李'] }]);
    const [first, second] = [
      screen.getByRole('button', { name: '～人' }),
      screen.getByRole('button', { name: '～李' }),
    ];
    // Enter acts on its key-down; Space on its key-up, once; other keys do nothing.
    expect(fireEvent.keyDown(first, { key: 'Enter' })).toBe(false);
    expect(fireEvent.keyDown(second, { key: ' ' })).toBe(false);
    expect(published).toEqual(['行人']);
    fireEvent.keyUp(second, { key: ' ' });
    fireEvent.keyDown(second, { key: 'a' });
    fireEvent.keyUp(second, { key: 'a' });
    expect(published).toEqual(['行人', '行李']);
    second.focus();
    fireEvent.keyUp(second, { key: 'Escape' });
    expect(document.activeElement).not.toBe(second);
  });
});

describe('a long result', () => {
  const senses = (from: number, count: number) =>
    Array.from({ length: count }, (_, i) => [{ explain: `義${from + i}。`, examples: ['例。'] }]);
  const long: Entry[] = [
    {
      character: '之',
      blocks: [block('之', 'zhī', senses(0, 30)), block('之', 'zhì', senses(30, 30))],
      prefix: ['～子'],
    },
    { character: '乎', blocks: [block('乎', 'hū', senses(60, 5))], link: '於' },
  ];

  it('draws the top of the first entry first, then every block, group and chip row', async () => {
    const first = firstScreen(long);
    // The first pass ends inside the first block and holds none of the later sections.
    expect(first).toHaveLength(1);
    expect(first[0].blocks).toHaveLength(1);
    expect(first[0].blocks![0].content!.length).toBeLessThan(30);
    expect(first[0].prefix).toBeUndefined();

    // A longer cut of the same result starts with the shorter one.
    const second = firstScreen(long, 80);
    expect(second[0].blocks![0].content!.slice(0, first[0].blocks![0].content!.length)).toEqual(
      first[0].blocks![0].content,
    );

    renderEntries(long);
    // The first screen at once, the rest after it has been painted.
    expect(screen.getByText('義0。')).toBeInTheDocument();
    expect(screen.queryByText('義64。')).toBeNull();
    expect(await screen.findByText('義64。', {}, { timeout: 10000 })).toBeInTheDocument();
    // Every sense once, in order.
    expect(screen.getAllByText(/^義\d+。$/).map((s) => s.textContent)).toEqual(
      Array.from({ length: 65 }, (_, i) => `義${i}。`),
    );
    expect(headings()).toEqual(['之', '之', '乎']);
    expect(screen.getAllByText(/^\d+$/).map((a) => Number(a.textContent))).toEqual([
      ...Array.from({ length: 30 }, (_, i) => i + 1),
      ...Array.from({ length: 30 }, (_, i) => i + 1),
      1,
      2,
      3,
      4,
      5,
    ]);
    expect(screen.getAllByRole('separator', { hidden: true })).toHaveLength(29 + 29 + 4);
    expect(buttons()).toEqual(['～子', '於']);
  });

  it('draws about one window of text first, more in a taller window', () => {
    const height = window.innerHeight;
    const groupsAt = (h: number) => {
      Object.defineProperty(window, 'innerHeight', { value: h, configurable: true });
      return firstScreen(long)[0].blocks![0].content!.length;
    };
    try {
      // Each group here is a sense and an example, 24 and 20 px high: the first pass still fills
      // the window.
      expect(groupsAt(600) * (24 + 20)).toBeGreaterThanOrEqual(600);
      expect(groupsAt(1000)).toBeGreaterThan(groupsAt(600));
    } finally {
      Object.defineProperty(window, 'innerHeight', { value: height, configurable: true });
    }
  });

  it('is drawn in one pass when it fits a screen', () => {
    const short = [{ character: '乎', blocks: [block('乎', 'hū', senses(0, 5))] }];
    expect(firstScreen(short)).toBe(short);
  });
});
