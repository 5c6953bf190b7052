import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { buildTermSet, highlightRuns } from '../data/definitionTerms';
import type { DefinitionMatch } from '../data/entry';
import { DefinitionResults } from './DefinitionResults';
import { ReverseLookupPage } from './ReverseLookupPage';
import { renderView, watchHost } from '../tests/support/viewTesting';

describe('term set', () => {
  it.each<[string, string[]]>([
    ['义|義', ['義', '义']],
    ['说', ['說', '说']],
    ['  汉语 | 古 ', ['漢語', '汉语', '古']],
    ['汉語', ['漢語', '汉语', '汉語']],
    ['古 時', ['古 時', '古 时']],
    ['', ['']],
    ['|', ['']],
    ['古||時', ['古', '', '時', '时']],
  ])('%j gives %j', (text, terms) => {
    expect(buildTermSet(text)).toEqual(terms);
  });
});

describe('highlighting', () => {
  const marked = (text: string, terms: string[]) =>
    highlightRuns(text, terms)
      .map((run) => (run.marked ? `[${run.text}]` : run.text))
      .join('');

  it.each<[string, string[], string]>([
    ['古時第1義。', ['古'], '[古]時第1義。'],
    ['古古時', ['古'], '[古古]時'],
    ['abcab', ['ab', 'bc'], '[abcab]'],
    ['一二三四', ['二', '三'], '一[二三]四'],
    ['AbC', ['abc'], 'AbC'],
    ['100%的意思。', ['1%'], '100%的意思。'],
    ['任何', [''], '任何'],
    ['<b>粗</b>', ['<b>'], '[<b>]粗</b>'],
    ['aaa', ['aa'], '[aa]a'],
  ])('%j with %j', (text, terms, want) => {
    expect(marked(text, terms)).toBe(want);
  });

  it('keeps every character of the definition, in order', () => {
    const text = '子曰：學而時習之，不亦說乎？';
    expect(
      highlightRuns(text, ['習', '學而', '？'])
        .map((run) => run.text)
        .join(''),
    ).toBe(text);
  });
});

const rows = (count: number): DefinitionMatch[] =>
  Array.from({ length: count }, (_, i) => ({ character: `字${i + 1}`, explain: `第${i + 1}義` }));
const drawerPanel = () => screen.queryByRole('dialog');
// The result rows are the buttons of the page's first list; each shows its headword above its
// definition.
const resultRows = () => {
  const [list] = screen.queryAllByRole('list');
  return list ? within(list).queryAllByRole('button') : [];
};
const shownHeadwords = () =>
  resultRows().map((row) => row.firstElementChild?.firstElementChild?.textContent);

describe('DefinitionResults paging', () => {
  it('shows ten rows and no page control for ten rows', () => {
    renderView(<DefinitionResults datas={rows(10)} />);
    expect(shownHeadwords()).toHaveLength(10);
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('pages eleven rows in two, and starts a new list on page 1', async () => {
    const user = userEvent.setup();
    const { rerender } = renderView(<DefinitionResults datas={rows(11)} />);
    expect(shownHeadwords()).toEqual(rows(10).map((row) => row.character));
    await user.click(screen.getByRole('button', { name: 'Go to page 2' }));
    expect(shownHeadwords()).toEqual(['字11']);
    rerender(<DefinitionResults datas={rows(11)} />); // the same rows, handed over anew
    expect(shownHeadwords()).toHaveLength(10);
    expect(screen.getByRole('button', { name: 'page 1' })).toHaveAttribute('aria-current', 'page');
  });
});

describe('ReverseLookupPage', () => {
  let host: ReturnType<typeof watchHost>;
  beforeEach(() => {
    host = watchHost();
  });
  afterEach(() => host.restore());

  function renderPage() {
    const view = renderView(<ReverseLookupPage />, '/reverselookup');
    const field = screen.getByRole('textbox', { name: '請輸入要反查的文本' });
    const user = userEvent.setup();
    const search = async (text: string) => {
      await user.clear(field);
      if (text) await user.type(field, text);
      await user.click(screen.getByRole('button', { name: 'search' }));
    };
    return { ...view, field, user, search };
  }

  it('starts with the explanatory row and no page control', () => {
    renderPage();
    expect(shownHeadwords()).toEqual(['说明']);
    expect(screen.getByText('输入框中输入要查询的文本，用 | 隔开')).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('searches the term set and highlights exact matches only', async () => {
    const { search } = renderPage();
    await search(' 说 |解释 ');
    await waitFor(() => expect(shownHeadwords()).toEqual(['說', "它's"]));
    expect(host.selects()).toHaveLength(1);
    const patterns = (host.selects()[0] as unknown[]).filter((v) => String(v).startsWith('%'));
    expect(new Set(patterns)).toEqual(new Set(['%說%', '%说%', '%解釋%', '%解释%']));
    const marks = [...document.querySelectorAll('span[style*="yellow"]')].map(
      (span) => span.textContent,
    );
    expect(marks).toEqual(['解釋', '說', '解釋']);
    expect(document.querySelector('span[style*="yellow"]')!.getAttribute('style')).toBe(
      'background: yellow;',
    );
  });

  it('shows markup in definitions as text, highlighted where it matches', async () => {
    const { search } = renderPage();
    await search('<b>');
    await waitFor(() => expect(shownHeadwords()).toEqual(['標記']));
    const mark = screen.getByText('<b>');
    expect(mark.getAttribute('style')).toBe('background: yellow;');
    const definition = mark.parentElement!;
    expect(definition.textContent).toBe('<b>粗</b>體不是標記。');
    expect(definition.querySelector('b')).toBeNull();
  });

  it('pages a long result and returns to page 1 for every new search', async () => {
    const { search, user } = renderPage();
    await search('古');
    await waitFor(() => expect(shownHeadwords()).toHaveLength(10));
    // The page control comes with the whole result, after the first page.
    await user.click(await screen.findByRole('button', { name: 'Go to page 2' }));
    expect(shownHeadwords()).toEqual(['古子']);
    await search('古');
    await waitFor(() => expect(shownHeadwords()).toHaveLength(10));
  });

  it('shows the not-found card for no results, and a fresh list after', async () => {
    const { search } = renderPage();
    await search('無此義');
    await waitFor(() => expect(screen.getByRole('heading', { name: '404' })).toBeInTheDocument());
    await search('曆法');
    await waitFor(() => expect(shownHeadwords()).toEqual(['曆']));
  });

  it('lists every pair for an empty term', async () => {
    const { search } = renderPage();
    await search('');
    await waitFor(() => expect(screen.getByRole('navigation')).toBeInTheDocument());
    // The first page's rows, then the whole result.
    expect(host.selects()).toEqual([['%%'], ['%%']]);
  });

  it('shows the first page at once and the whole result after, in the same order', async () => {
    const { search, user } = renderPage();
    host.hold = true;
    await search('古');
    await waitFor(() => expect(host.selects()).toHaveLength(1));
    host.calls.at(-1)!.release();
    await waitFor(() => expect(shownHeadwords()).toHaveLength(10));
    const firstPage = shownHeadwords();
    expect(screen.queryByRole('navigation')).toBeNull();
    await waitFor(() => expect(host.selects()).toHaveLength(2));
    host.calls.at(-1)!.release();
    await waitFor(() => expect(screen.getByRole('navigation')).toBeInTheDocument());
    expect(shownHeadwords()).toEqual(firstPage);
    expect(screen.getByRole('button', { name: 'page 1' })).toHaveAttribute('aria-current', 'page');
    await user.click(screen.getByRole('button', { name: 'Go to page 2' }));
    expect(shownHeadwords()).toEqual(['古子']);
  });

  it('drops the rest of a search that a newer one has overtaken', async () => {
    const { search } = renderPage();
    host.hold = true;
    await search('古');
    await waitFor(() => expect(host.selects()).toHaveLength(1));
    host.calls.at(-1)!.release();
    await waitFor(() => expect(host.selects()).toHaveLength(2));
    const whole = host.calls.at(-1)!;
    host.hold = false;
    await search('曆法');
    await waitFor(() => expect(shownHeadwords()).toEqual(['曆']));
    whole.release();
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(shownHeadwords()).toEqual(['曆']);
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('opens the drawer with the entries of a clicked row, and only when there are some', async () => {
    const { search, user } = renderPage();
    await user.click(screen.getByText('说明'));
    await waitFor(() => expect(host.selects()).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(drawerPanel()).toBeNull();
    await search('最小的正整數');
    await waitFor(() => expect(shownHeadwords()).toEqual(['一']));
    await user.click(screen.getByText('一'));
    const drawer = await waitFor(() => {
      expect(drawerPanel()).not.toBeNull();
      return drawerPanel()!;
    });
    expect(
      within(drawer)
        .getAllByRole('heading', { level: 1 })
        .map((h) => h.textContent),
    ).toEqual(['一', '壹']);
    await user.keyboard('{Escape}');
    await waitFor(() => expect(drawerPanel()).toBeNull());
  });

  it('closes the drawer on a click on the shade and gives the page back its scrolling', async () => {
    const { search, user } = renderPage();
    await search('最小的正整數');
    await waitFor(() => expect(shownHeadwords()).toEqual(['一']));
    const row = screen.getByText('一');
    await user.click(row);
    await waitFor(() => expect(drawerPanel()).not.toBeNull());
    expect(document.body.style.overflow).toBe('hidden');
    expect(drawerPanel()).toHaveFocus();
    await user.click(document.querySelector('[role="presentation"] > [aria-hidden]')!);
    await waitFor(() => expect(drawerPanel()).toBeNull());
    expect(document.body.style.overflow).toBe('');
    expect(row.closest('[role="button"]')).toHaveFocus();
  });

  it('keeps Tab inside the open drawer', async () => {
    const { search, user } = renderPage();
    await search('最小的正整數');
    await waitFor(() => expect(shownHeadwords()).toEqual(['一']));
    await user.click(screen.getByText('一'));
    await waitFor(() => expect(drawerPanel()).toHaveFocus());
    const chips = within(drawerPanel()!).getAllByRole('button');
    await user.keyboard('{Shift>}{Tab}{/Shift}');
    expect(chips.at(-1)).toHaveFocus();
    await user.tab();
    expect(chips[0]).toHaveFocus();
    for (let i = 0; i < chips.length * 2; i++) {
      await user.tab();
      expect(drawerPanel()!.contains(document.activeElement)).toBe(true);
    }
  });

  it('names the drawer, hides the page behind it and keeps the focus in, however it moves', async () => {
    const { search, user } = renderPage();
    await search('最小的正整數');
    await waitFor(() => expect(shownHeadwords()).toEqual(['一']));
    const field = screen.getByRole('textbox', { name: '請輸入要反查的文本' });
    await user.click(screen.getByText('一'));
    const drawer = await waitFor(() => screen.getByRole('dialog', { name: '一' }));
    expect(field.closest('[aria-hidden="true"]')).not.toBeNull();
    act(() => field.focus());
    expect(drawer.contains(document.activeElement)).toBe(true);
    await user.keyboard('{Escape}');
    await waitFor(() => expect(drawerPanel()).toBeNull());
    expect(field.closest('[aria-hidden="true"]')).toBeNull();
  });

  it('opens the detail view of a chip clicked in the drawer', async () => {
    const { search, user } = renderPage();
    await search('最小的正整數');
    await waitFor(() => expect(shownHeadwords()).toEqual(['一']));
    await user.click(screen.getByText('一'));
    const drawer = await waitFor(() => {
      expect(drawerPanel()).not.toBeNull();
      return drawerPanel()!;
    });
    await user.click(within(drawer).getAllByRole('button', { name: '～心' })[0]);
    expect(screen.getByTestId('address')).toHaveTextContent(
      `/detail/${encodeURIComponent('一心')}`,
    );
  });

  it('keeps the rows when a search fails', async () => {
    const { search } = renderPage();
    const invoke = window.yanhai!.invoke;
    window.yanhai!.invoke = () => Promise.reject('no such table: Explain');
    try {
      await search('古');
      await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
      expect(shownHeadwords()).toEqual(['说明']);
    } finally {
      window.yanhai!.invoke = invoke;
    }
  });
});
