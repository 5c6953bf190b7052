import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SearchBox, placeBelowOrAbove } from './SearchBox';
import { renderView, watchHost } from '../tests/support/viewTesting';

let host: ReturnType<typeof watchHost>;
beforeEach(() => {
  host = watchHost();
});
afterEach(() => host.restore());

function renderBox() {
  const onSearch = vi.fn<(text: string) => void>();
  const view = renderView(<SearchBox onSearch={onSearch} />);
  const field = screen.getByRole('combobox', { name: '請輸入要查詢的漢字' }) as HTMLInputElement;
  return { ...view, onSearch, field, user: userEvent.setup() };
}

const proposals = () => screen.queryAllByRole('option').map((option) => option.textContent);
const highlighted = () =>
  screen
    .queryAllByRole('option')
    .findIndex((option) => option.getAttribute('aria-selected') === 'true');

describe('SearchBox completion', () => {
  it('lists exactly the headwords the dictionary proposes, one per row', async () => {
    const { user, field } = renderBox();
    await user.type(field, '行');
    await waitFor(() => expect(proposals()).toEqual(['行', '行', '行人']));
    // The index's character, then the pattern for the index's way and for the plain way.
    expect(host.selects()).toEqual([['行', '%行%', '%行%']]);
    expect(highlighted()).toBe(-1);
  });

  it('sends no query for blanks and empties the list at once', async () => {
    const { user, field } = renderBox();
    await user.type(field, '行');
    await waitFor(() => expect(proposals()).toHaveLength(3));
    await user.clear(field);
    await user.type(field, '  ');
    expect(proposals()).toEqual([]);
    expect(host.selects()).toHaveLength(1);
    expect(field.value).toBe('  ');
  });

  it('sends no query while an input method composes, and one when it ends', async () => {
    const { field } = renderBox();
    fireEvent.compositionStart(field);
    fireEvent.change(field, { target: { value: 'x' } });
    fireEvent.change(field, { target: { value: 'xi' } });
    fireEvent.change(field, { target: { value: '行' } });
    expect(host.selects()).toEqual([]);
    fireEvent.compositionEnd(field);
    await waitFor(() => expect(proposals()).toEqual(['行', '行', '行人']));
    expect(host.selects()).toEqual([['行', '%行%', '%行%']]);
  });

  it('drops an answer that a newer query has overtaken', async () => {
    const { user, field } = renderBox();
    host.hold = true;
    await user.type(field, '行');
    await user.clear(field);
    await user.type(field, '說');
    expect(host.calls).toHaveLength(2);
    await act(async () => host.calls[1].release());
    await waitFor(() => expect(proposals()).toEqual(['說', '说']));
    await act(async () => {
      host.calls[0].release();
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    expect(proposals()).toEqual(['說', '说']);
  });

  it('keeps the proposals when a completion fails', async () => {
    const { user, field } = renderBox();
    await user.type(field, '行');
    await waitFor(() => expect(proposals()).toHaveLength(3));
    const host2 = window.yanhai!;
    const invoke = host2.invoke;
    host2.invoke = () => Promise.reject('no such table: Dictionary');
    try {
      await user.type(field, '人');
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(proposals()).toEqual(['行', '行', '行人']);
    } finally {
      host2.invoke = invoke;
    }
  });
});

describe('SearchBox keys and picking', () => {
  async function typed(text: string) {
    const box = renderBox();
    await box.user.type(box.field, text);
    await waitFor(() => expect(proposals().length).toBeGreaterThan(0));
    return box;
  }

  it('never searches on Enter without a highlighted proposal', async () => {
    const { user, onSearch } = await typed('行');
    await user.keyboard('{Enter}');
    expect(proposals()).toEqual([]); // closed
    await user.keyboard('{Enter}');
    expect(proposals()).toHaveLength(3); // opened again
    expect(onSearch).not.toHaveBeenCalled();
  });

  it('moves the highlight with wrap-around and never changes the text', async () => {
    const { user, field } = await typed('行');
    await user.keyboard('{ArrowUp}');
    expect(highlighted()).toBe(2);
    await user.keyboard('{ArrowDown}');
    expect(highlighted()).toBe(0);
    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(highlighted()).toBe(2);
    await user.keyboard('{ArrowDown}');
    expect(highlighted()).toBe(0);
    expect(field.value).toBe('行');
    expect(field).toHaveAttribute('aria-activedescendant', screen.getAllByRole('option')[0].id);
  });

  it('draws only the rows in view of a long list and scrolls the highlighted one in', async () => {
    const { user } = await typed('%');
    const total = Number(screen.getAllByRole('option')[0].getAttribute('aria-setsize'));
    expect(total).toBe(32); // every headword of the fixture
    expect(screen.getAllByRole('option').length).toBeLessThan(total);
    expect(screen.getByRole('listbox')).toHaveStyle({ height: '256px' });
    await user.keyboard('{ArrowUp}');
    const last = screen.getByRole('option', { selected: true });
    expect(last).toHaveAttribute('aria-posinset', String(total));
    expect(screen.queryByRole('option', { name: '一' })).toBeNull(); // scrolled out of view
  });

  it('opens a long list again at its top', async () => {
    const { user, field } = await typed('%');
    await user.keyboard('{End}{Escape}');
    await user.click(field);
    expect(screen.getAllByRole('option')[0]).toHaveAttribute('aria-posinset', '1');
    expect(screen.getByRole('listbox').scrollTop).toBe(0);
    expect(highlighted()).toBe(-1);
  });

  it('moves five rows with the page keys and to the ends with Home and End', async () => {
    const { user, field } = await typed('%');
    const position = () =>
      screen.getByRole('option', { selected: true }).getAttribute('aria-posinset');
    const steps: [string, string][] = [
      ['{PageDown}', '5'],
      ['{PageDown}', '10'],
      ['{PageUp}', '5'],
      ['{PageUp}', '1'],
      ['{End}', '32'],
      ['{PageDown}', '32'],
      ['{PageUp}', '27'],
      ['{Home}', '1'],
    ];
    const seen = [];
    for (const [key] of steps) {
      await user.keyboard(key);
      seen.push(position());
    }
    expect(seen).toEqual(steps.map(([, want]) => want));
    expect(field.value).toBe('%');
  });

  it("names the list by the field's label", async () => {
    await typed('行');
    expect(screen.getByRole('listbox', { name: '請輸入要查詢的漢字' })).toBeInTheDocument();
  });

  it('focuses the field on a click beside its text', async () => {
    const { user, field } = renderBox();
    await user.click(field.closest('.MuiInputBase-root')!);
    expect(field).toHaveFocus();
  });

  it('picks the highlighted proposal with Enter', async () => {
    const { user, field, onSearch } = await typed('行');
    await user.keyboard('{ArrowUp}{Enter}');
    expect(onSearch).toHaveBeenCalledExactlyOnceWith('行人');
    expect(field.value).toBe('行人');
    expect(proposals()).toEqual([]);
    await user.click(field);
    expect(proposals()).toEqual([]); // the list was emptied, not just closed
  });

  it('picks a proposal by click', async () => {
    const { user, field, onSearch } = await typed('說');
    await user.click(screen.getByRole('option', { name: '说' }));
    expect(onSearch).toHaveBeenCalledExactlyOnceWith('说');
    expect(field.value).toBe('说');
  });

  it('closes on Escape and on leaving the field', async () => {
    const { user } = await typed('行');
    await user.keyboard('{Escape}');
    expect(proposals()).toEqual([]);
    await user.keyboard('{ArrowDown}');
    expect(proposals()).toHaveLength(3);
    await user.tab();
    expect(proposals()).toEqual([]);
  });

  it('keeps a closed list out of reach of the keyboard and of screen readers', async () => {
    const { user, field } = await typed('行');
    await user.keyboard('{ArrowDown}');
    expect(field).toHaveAttribute('aria-expanded', 'true');
    expect(field).toHaveAttribute('aria-controls', screen.getByRole('listbox').id);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(field).toHaveAttribute('aria-expanded', 'false');
    expect(field).not.toHaveAttribute('aria-controls');
    expect(field).not.toHaveAttribute('aria-activedescendant');
    await user.tab();
    expect(screen.getByRole('button', { name: 'search' })).toHaveFocus();
    await user.click(field);
    expect(field).toHaveAttribute('aria-expanded', 'true');
    expect(highlighted()).toBe(-1);
  });

  it('hands the untrimmed text to onSearch from the search button', async () => {
    const { user, field, onSearch } = renderBox();
    await user.click(screen.getByRole('button', { name: 'search' }));
    await user.type(field, ' 行 ');
    await user.click(screen.getByRole('button', { name: 'search' }));
    expect(onSearch.mock.calls).toEqual([[''], [' 行 ']]);
  });
});

describe('SearchBox and the search event', () => {
  it('shows the trimmed text, queries nothing and keeps the earlier proposals', async () => {
    const { user, field, bus } = renderBox();
    await user.type(field, '行');
    await waitFor(() => expect(proposals()).toHaveLength(3));
    await user.keyboard('{Escape}');
    act(() => bus.emit('search', '  一心 '));
    expect(field.value).toBe('一心');
    expect(host.selects()).toHaveLength(1);
    await user.click(field);
    expect(proposals()).toEqual(['行', '行', '行人']);
  });

  // The label floats while the field holds text, however the text came: a search event shows it
  // in a field that never had the focus.
  it('floats the label over a text it shows, and lowers it once the field is emptied', async () => {
    const { user, field, bus } = renderBox();
    const label = () => screen.getByText('請輸入要查詢的漢字').getAttribute('data-shrink');
    expect(label()).toBe('false');
    act(() => bus.emit('search', '道'));
    expect(field).not.toHaveFocus();
    expect(label()).toBe('true');
    await user.clear(field);
    await user.tab();
    expect(field.value).toBe('');
    expect(label()).toBe('false');
  });
});

describe('placing the proposals', () => {
  // The engine's boxes, as the app's engine would report them for a field and a list of this size.
  function placed(field: { top: number; left: number }, list: { width: number; height: number }) {
    const anchor = document.createElement('div');
    anchor.getBoundingClientRect = () => new DOMRect(field.left, field.top, 300, 40);
    const popup = document.createElement('div');
    Object.defineProperties(popup, {
      offsetWidth: { value: list.width },
      offsetHeight: { value: list.height },
    });
    const root = document.documentElement;
    Object.defineProperties(root, {
      clientWidth: { value: 800, configurable: true },
      clientHeight: { value: 600, configurable: true },
    });
    try {
      placeBelowOrAbove(anchor, popup);
    } finally {
      delete (root as { clientWidth?: number }).clientWidth;
      delete (root as { clientHeight?: number }).clientHeight;
    }
    return [popup.style.top, popup.style.left];
  }

  it.each([
    [
      'room below: under the field',
      { top: 100, left: 20 },
      { width: 300, height: 256 },
      ['140px', '20px'],
    ],
    [
      'no room below, more above: over the field',
      { top: 420, left: 20 },
      { width: 300, height: 256 },
      ['164px', '20px'],
    ],
    [
      'no room either way, more below: under the field',
      { top: 200, left: 20 },
      { width: 300, height: 500 },
      ['240px', '20px'],
    ],
    [
      'past the right edge: moved into the window',
      { top: 100, left: 700 },
      { width: 300, height: 100 },
      ['140px', '500px'],
    ],
  ])('%s', (_, field, list, expected) => {
    expect(placed(field, list)).toEqual(expected);
  });
});
