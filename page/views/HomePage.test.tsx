import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { HomePage } from './HomePage';
import { PAUSE_MS, Typewriter } from './Typewriter';
import { renderView } from '../tests/support/viewTesting';

describe('HomePage', () => {
  function renderHome() {
    const view = renderView(<HomePage />, '/home');
    return { ...view, user: userEvent.setup(), field: screen.getByRole('combobox') };
  }
  const address = () => screen.getByTestId('address').textContent;

  it('shows the title, the verse line and the two buttons', () => {
    const { container } = renderHome();
    expect(screen.getByRole('heading', { level: 1, name: '青简文典' })).toHaveAttribute(
      'id',
      'site-title',
    );
    expect(container.querySelector('.container .Typewriter .subtitle')).not.toBeNull();
    expect(container.querySelector('.Typewriter .Typewriter__cursor')).toHaveTextContent('|');
  });

  it.each([
    ['', '/detail/'],
    ['   ', '/detail/'],
    [' 一 ', '/detail/%E4%B8%80'],
    ['a/?#%', '/detail/a%2F%3F%23%25'],
  ])('the search button with %j moves to %s', async (text, want) => {
    const { user, field } = renderHome();
    if (text) await user.type(field, text);
    await user.click(screen.getByRole('button', { name: 'search' }));
    expect(address()).toBe(want);
  });

  it('moves to the detail address of a picked proposal at once', async () => {
    const { user, field } = renderHome();
    await user.type(field, '一心');
    // The proposals of the whole text, not those of its first character still on show.
    await waitFor(() =>
      expect(screen.getAllByRole('option').map((option) => option.textContent)).toEqual(['一心']),
    );
    await user.click(screen.getByRole('option', { name: '一心' }));
    expect(address()).toBe('/detail/%E4%B8%80%E5%BF%83');
  });

  it.each([
    ['部首检字', '/radicallookup'],
    ['反查文言', '/reverselookup'],
  ])('%s moves to %s', async (name, want) => {
    const { user } = renderHome();
    await user.click(screen.getByRole('button', { name }));
    expect(address()).toBe(want);
  });
});

describe('Typewriter', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  // Runs the animation frame by frame and records each text it shows with the time it appeared.
  function record(lines: string[], durationMs: number) {
    vi.useFakeTimers({
      toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'],
    });
    const { container, unmount } = render(<Typewriter lines={lines} wrapperClassName="subtitle" />);
    const wrapper = container.querySelector('.subtitle')!;
    const seen: Array<{ at: number; text: string }> = [{ at: 0, text: '' }];
    for (let at = 0; at < durationMs; at += 16) {
      act(() => vi.advanceTimersByTime(16));
      const text = wrapper.textContent ?? '';
      if (text !== seen.at(-1)!.text) seen.push({ at, text });
    }
    return { seen, unmount };
  }

  it('types, holds, erases each line and starts over, at the configured pace', () => {
    const lines = ['甲乙', '丙丁戊'];
    const { seen, unmount } = record(lines, 8000);
    const texts = seen.map((s) => s.text);
    const cycle = ['', '甲', '甲乙', '甲', '', '丙', '丙丁', '丙丁戊', '丙丁', '丙', ''];
    expect(texts.slice(0, cycle.length + 2)).toEqual([...cycle, '甲', '甲乙']);

    const gaps = seen
      .slice(1)
      .map((s, i) => ({ from: seen[i].text, to: s.text, ms: s.at - seen[i].at }));
    for (const gap of gaps) {
      if (gap.to.length > gap.from.length && gap.from !== '') {
        expect(gap.ms).toBeGreaterThan(120); // the next character typed
        expect(gap.ms).toBeLessThanOrEqual(160 + 16);
      } else if (gap.to.length < gap.from.length && lines.includes(gap.from)) {
        expect(gap.ms).toBeGreaterThanOrEqual(PAUSE_MS); // a complete line held, then erased
      } else if (gap.to.length < gap.from.length) {
        expect(gap.ms).toBeGreaterThan(40); // the next character erased
        expect(gap.ms).toBeLessThanOrEqual(80 + 16);
      }
    }
    unmount();
  });

  it('starts again from an empty line when mounted again', async () => {
    const first = record(['甲乙丙'], 600);
    expect(first.seen.at(-1)!.text.length).toBeGreaterThan(0);
    first.unmount();
    const second = record(['甲乙丙'], 100);
    expect(second.seen.map((s) => s.text)).toEqual(['']);
    second.unmount();
    await waitFor(() =>
      expect(
        document.head.querySelectorAll(
          'style[data-href="typewriter-cursor"], style[data-precedence]',
        ).length,
      ).toBe(1),
    );
  });
});
