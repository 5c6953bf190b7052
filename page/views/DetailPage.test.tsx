import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DetailPage } from './DetailPage';
import { renderView, watchHost } from '../tests/support/viewTesting';

let host: ReturnType<typeof watchHost>;
beforeEach(() => {
  host = watchHost();
});
afterEach(() => host.restore());

// The fixture's headwords and the first pronunciation each shows.
const SHOWN = { 一: 'yī', 行: 'xíng', 說: 'shuō', 一心: 'yī xīn' } as const;
type Word = keyof typeof SHOWN;

function renderDetail(query?: string) {
  const view = renderView(<DetailPage query={query} />, query ? `/detail/${query}` : '/detail');
  const field = screen.getByRole('combobox') as HTMLInputElement;
  return { ...view, field, user: userEvent.setup() };
}

const headings = () => screen.queryAllByRole('heading', { level: 1 }).map((h) => h.textContent);

async function expectShown(field: HTMLInputElement, word: Word) {
  await waitFor(() => expect(screen.queryAllByText(SHOWN[word]).length).toBeGreaterThan(0));
  expect(field.value).toBe(word);
}

const back = () => fireEvent.click(screen.getByRole('button', { name: 'back' }));

describe('DetailPage look-up', () => {
  it('looks the address word up on mount and shows it in the search box', async () => {
    const { field } = renderDetail('一');
    await waitFor(() => expect(headings()).toEqual(['一', '壹']));
    expect(field.value).toBe('一');
    expect(screen.getByTestId('address')).toHaveTextContent('/detail/一');
  });

  it.each([undefined, '   '])(
    'with no word (%j) looks nothing up and back does nothing',
    async (query) => {
      const { field } = renderDetail(query);
      expect(screen.getByRole('heading', { name: '404' })).toBeInTheDocument();
      back();
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(host.selects()).toEqual([]);
      expect(field.value).toBe('');
    },
  );

  it('shows the not-found card for a word without entries', async () => {
    renderDetail('無此字');
    await waitFor(() => expect(host.selects()).toHaveLength(2));
    expect(screen.getByRole('heading', { name: '404' })).toBeInTheDocument();
  });

  it('looks chips and search box words up in place without touching the address', async () => {
    const { field, user, bus } = renderDetail('一');
    const published: string[] = [];
    bus.on('search', (text) => published.push(text));
    await expectShown(field, '一');
    await user.click(screen.getAllByRole('button', { name: '～心' })[0]);
    await expectShown(field, '一心');
    expect(published).toEqual(['一心']);
    await user.clear(field);
    await user.type(field, ' 行 ');
    await user.click(screen.getByRole('button', { name: 'search' }));
    await waitFor(() => expect(screen.queryAllByText('xíng').length).toBe(1));
    expect(published).toEqual(['一心']); // the box's own search publishes nothing
    expect(screen.getByTestId('address')).toHaveTextContent('/detail/一');
  });

  it('shows the newest look-up even when an older answer arrives last', async () => {
    const { field, bus } = renderDetail('一');
    await expectShown(field, '一');
    host.hold = true;
    act(() => bus.emit('search', '行'));
    act(() => bus.emit('search', '說'));
    const [slow, fast] = host.calls.slice(-2);
    await act(async () => fast.release());
    await expectShown(field, '說');
    await act(async () => {
      slow.release();
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    expect(screen.queryByText('xíng')).toBeNull();
    expect(headings()).toEqual(['說', '说']);
  });
});

describe('DetailPage history and the back button', () => {
  async function visit(words: Word[]) {
    const detail = renderDetail(words[0]);
    await expectShown(detail.field, words[0]);
    for (const word of words.slice(1)) {
      act(() => detail.bus.emit('search', ` ${word} `));
      await expectShown(detail.field, word);
    }
    return detail;
  }

  it('walks back one word per click: A, B, C', async () => {
    const { field } = await visit(['一', '行', '說']);
    back();
    await expectShown(field, '行');
    back();
    await expectShown(field, '一');
    const before = host.calls.length;
    back();
    expect(host.calls.length).toBe(before);
    expect(field.value).toBe('一');
  });

  it('goes from A, B, A back to B, and counts a repeated word once', async () => {
    const { field, bus } = await visit(['一', '行', '一']);
    act(() => bus.emit('search', '一'));
    back();
    await expectShown(field, '行');
    back();
    await expectShown(field, '一');
  });

  it('walks back on Alt+Left too', async () => {
    const { field, user } = await visit(['一', '行']);
    await user.keyboard('{Alt>}{ArrowLeft}{/Alt}');
    await expectShown(field, '一');
  });
});

describe('DetailPage top bar', () => {
  it.each([
    ['首頁', '/home'],
    ['設置', '/settings'],
    ['反查', '/reverselookup'],
    ['帮助', '/help'],
    ['menu', '/home'],
  ])('%s goes to %s', async (name, address) => {
    const { user } = renderDetail();
    await user.click(screen.getByRole('button', { name }));
    expect(screen.getByTestId('address')).toHaveTextContent(address);
  });
});
