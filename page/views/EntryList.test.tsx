import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Block, Entry } from '../data/entry';
import { EntryList } from './EntryList';
import { expandTilde } from '../app/lookupFromEntry';
import { renderView } from '../tests/support/viewTesting';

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
  return { ...view, published };
}

const headings = () => screen.queryAllByRole('heading', { level: 1 }).map((h) => h.textContent);
const chipLabels = () =>
  [...document.querySelectorAll('.MuiChip-root')].map((chip) => chip.textContent);

describe('EntryList', () => {
  it('shows only the not-found card for an empty list', () => {
    const { container } = renderEntries([]);
    expect(screen.getByRole('heading', { name: '404' })).toBeInTheDocument();
    expect(container.querySelectorAll('.MuiStack-root')).toHaveLength(0);
    expect(container.querySelectorAll('.MuiCard-root')).toHaveLength(1); // the 404 card itself
  });

  it('puts every entry into one raised card, in order', () => {
    const { container } = renderEntries([
      { character: '一', blocks: [block('一', 'yī', [])] },
      { character: '壹', blocks: [block('壹', 'yī', [])] },
    ]);
    const cards = container.querySelectorAll('.MuiCard-root');
    expect(cards).toHaveLength(1);
    expect(cards[0]).toHaveClass('MuiPaper-elevation8');
    expect(headings()).toEqual(['一', '壹']);
  });
});

describe('EntryCard sections follow the presence rule', () => {
  it.each<[string, Omit<Entry, 'character'>, string[], string[]]>([
    ['no blocks: the headword alone', {}, ['字'], []],
    ['null blocks, as missing', { blocks: null }, ['字'], []],
    ['an empty blocks list: no heading at all', { blocks: [] }, [], []],
    ['an empty prefix list: the label alone', { prefix: [] }, ['字'], ['词头']],
    [
      'prefix, related and link in this order',
      { link: '～子', related: ['文'], prefix: ['～母'] },
      ['字'],
      ['词头', '～母', '相关词', '文', '～子'],
    ],
    ['an empty link: no link row', { link: '' }, ['字'], []],
    ['false and 0 count as absent', { prefix: false as never, link: 0 as never }, ['字'], []],
  ])('%s', (_name, document, wantHeadings, wantChips) => {
    renderEntries([{ character: '字', ...document }]);
    expect(headings()).toEqual(wantHeadings);
    expect(chipLabels()).toEqual(wantChips);
    expect(screen.queryByText(/见/) !== null).toBe(wantChips.includes('～子'));
  });

  it('writes the link row as 见 `chip`', () => {
    const { container } = renderEntries([{ character: '字', link: '～子' }]);
    const row = [...container.querySelectorAll('.MuiCardContent-root')].at(-1)!;
    expect(row.textContent).toBe('见 `～子`');
  });

  it('gives the label chips no click action and the word chips one', () => {
    renderEntries([{ character: '字', prefix: ['～母'], related: ['文'] }]);
    for (const label of ['词头', '相关词']) {
      expect(screen.getByText(label).closest('.MuiChip-root')).not.toHaveClass('MuiChip-clickable');
    }
    for (const [word, colour] of [
      ['～母', 'Info'],
      ['文', 'Secondary'],
    ]) {
      const chip = screen.getByRole('button', { name: word });
      expect(chip).toHaveClass('MuiChip-outlined', `MuiChip-color${colour}`, 'MuiChip-sizeSmall');
    }
  });
});

describe('EntryBlock', () => {
  it('shows pronunciation and the present header fields, in order, with bold labels', () => {
    renderEntries([
      {
        character: '行',
        blocks: [
          block('行', 'xíng', [], { variant: '衜', strokes: 6, radical: '行', struct: '左右结构' }),
          block('行', 'xìng', [], { strokes: 0, radical: '' }),
        ],
      },
    ]);
    const subheaders = document.querySelectorAll('.MuiCardHeader-subheader');
    expect(subheaders[0].textContent).toBe('部首:行笔画:6结构:左右结构异体字:衜');
    expect([...subheaders[0].querySelectorAll('b')].map((b) => b.textContent)).toEqual([
      '部首:',
      '笔画:',
      '结构:',
      '异体字:',
    ]);
    expect(subheaders[1].textContent).toBe('');
    expect(screen.getByText('xíng')).toBeInTheDocument();
  });

  it('numbers groups from 1 in every block, with an inset divider between groups', () => {
    const group = (text: string) => [{ explain: text }];
    const { container } = renderEntries([
      {
        character: '行',
        blocks: [
          block('行', 'xíng', [group('甲'), group('乙'), group('丙')]),
          block('行', 'háng', [group('丁')]),
        ],
      },
    ]);
    const avatars = [...container.querySelectorAll('.MuiAvatar-root')].map((a) => a.textContent);
    expect(avatars).toEqual(['1', '2', '3', '1']);
    const lists = container.querySelectorAll('.MuiCardContent-root > .MuiList-root');
    expect(lists[0].querySelectorAll(':scope > .MuiDivider-inset')).toHaveLength(2);
    expect(lists[1].querySelectorAll(':scope > .MuiDivider-inset')).toHaveLength(0);
  });

  it('shows senses and sub-senses with their bold rules, examples and plain text', () => {
    const { container } = renderEntries([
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
    const senses = container.querySelectorAll('.MuiListItemText-root .MuiListItemText-root');
    const [first, second] = [...senses].filter((s) => s.querySelector('.MuiListItemText-primary'));
    const primary = first.querySelector('.MuiListItemText-primary')!;
    expect(primary.textContent).toBe('[說文] <b>數</b>名。');
    expect(primary.querySelector('b')!.textContent).toBe('[說文] ');
    expect(primary.querySelectorAll('b')).toHaveLength(1); // the markup stayed text
    const secondary = within(first.querySelector('.MuiListItemText-secondary') as HTMLElement);
    expect(secondary.getByText('例一')).toBeInTheDocument();
    expect(secondary.getByText('例二')).toBeInTheDocument();
    const bold = [...first.querySelectorAll('.MuiListItemText-secondary b')].map(
      (b) => b.textContent,
    );
    expect(bold).toEqual(['[引] 同一。', ' 專一。']);
    expect(secondary.getByText('子例')).toBeInTheDocument();
    expect(second.querySelector('.MuiListItemText-primary')!.textContent).toBe('無類。');
    expect(second.querySelector('b')).toBeNull();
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
});
