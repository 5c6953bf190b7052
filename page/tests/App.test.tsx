// The route table, the pieces shown on every address, and the not-found view. The three routed
// views are stood in for by markers that show which view got which search text; the views
// themselves have tests of their own.
import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { BrowserRouter, MemoryRouter, useLocation, useNavigate } from '../app/router';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { App, loadAllViews } from '../views/App';
import { detailAddress } from '../app/routes';

vi.mock('../views/DetailPage', () => ({
  DetailPage: ({ query }: { query?: string }) => (
    <div data-testid="view">detail {JSON.stringify(query ?? null)}</div>
  ),
}));
vi.mock('../views/HomePage', () => ({ HomePage: () => <div data-testid="view">home</div> }));
vi.mock('../views/ReverseLookupPage', () => ({
  ReverseLookupPage: () => <div data-testid="view">reverselookup</div>,
}));

function Address() {
  const location = useLocation();
  return <output data-testid="address">{location.pathname}</output>;
}

function renderAt(address: string) {
  return render(
    <MemoryRouter initialEntries={[address]}>
      <App />
      <Address />
    </MemoryRouter>,
  );
}

// What the address shows: a routed view's marker, or "notfound".
function shownView(): string {
  const marker = screen.queryByTestId('view');
  if (marker) return marker.textContent ?? '';
  return screen.queryByRole('heading', { name: '404' }) ? 'notfound' : 'nothing';
}

// Runs first: the detail and reverse-lookup views' code is fetched on their first visit.
describe('views loaded after the first', () => {
  it.each([
    ['/reverselookup', 'reverselookup'],
    [detailAddress('一'), 'detail "一"'],
  ])('%s shows %s once its code has arrived', async (address, view) => {
    renderAt(address);
    expect(await screen.findByTestId('view')).toHaveTextContent(view);
  });
});

describe('route table', () => {
  // As the page does once its first view is drawn: from then on every view renders at once.
  beforeAll(() => loadAllViews());
  const special = '/?#%';
  it.each([
    ['/home', 'home'],
    ['/HOME', 'home'],
    ['/home/', 'home'],
    ['/home/more/text', 'home'],
    ['/homes', 'notfound'],
    ['/reverselookup', 'reverselookup'],
    ['/ReverseLookup/', 'reverselookup'],
    ['/reverselookup/x', 'reverselookup'],
    ['/detail', 'detail null'],
    ['/detail/', 'detail null'],
    ['/Detail', 'detail null'],
    ['/detail/%E4%B8%80', 'detail "一"'],
    ['/DETAIL/%E4%B8%80/', 'detail "一"'],
    ['/detail/%E4%B8%80/more', 'detail "一"'],
    [detailAddress(special), `detail ${JSON.stringify(special)}`],
    [detailAddress('%2F'), 'detail "%2F"'],
    [detailAddress(' a b '), 'detail " a b "'],
    ['/detail/%E4%B8', 'detail "%E4%B8"'], // not valid percent-encoding: taken as it stands
    ['/details', 'notfound'],
    ['/detail//x', 'notfound'],
    ['/settings', 'notfound'],
    ['/help', 'notfound'],
    ['/radicallookup', 'notfound'],
    ['/no/such/page', 'notfound'],
  ])('%s shows %s', (address, view) => {
    renderAt(address);
    expect(shownView()).toBe(view);
  });

  // The window's own history, as in the app.
  it('replaces "/" by "/home" without a history entry', () => {
    window.history.pushState(null, '', '/');
    const before = window.history.length;
    render(
      <BrowserRouter>
        <App />
      </BrowserRouter>,
    );
    expect(shownView()).toBe('home');
    expect(window.location.pathname).toBe('/home');
    expect(window.history.length).toBe(before);
  });

  it('hands a pushed detail address over whole, whatever the text holds', async () => {
    window.history.pushState(null, '', '/home');
    const text = ' a/b?c#d%2Fe%25 ';
    function Push() {
      const navigate = useNavigate();
      return <button onClick={() => navigate(detailAddress(text))}>push</button>;
    }
    render(
      <BrowserRouter>
        <App />
        <Push />
      </BrowserRouter>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'push' }));
    expect(shownView()).toBe(`detail ${JSON.stringify(text)}`);
    expect(window.location.search).toBe('');
    expect(window.location.hash).toBe('');
  });

  it.each(['.', '..'])(
    'hands the word %j to the detail view, also after going back and forth',
    async (word) => {
      window.history.pushState(null, '', '/home');
      function Push() {
        const navigate = useNavigate();
        return <button onClick={() => navigate(detailAddress(word))}>push</button>;
      }
      render(
        <BrowserRouter>
          <App />
          <Push />
        </BrowserRouter>,
      );
      await userEvent.click(screen.getByRole('button', { name: 'push' }));
      expect(shownView()).toBe(`detail ${JSON.stringify(word)}`);
      await act(async () => {
        window.history.back();
        await new Promise((resolve) =>
          window.addEventListener('popstate', resolve, { once: true }),
        );
      });
      expect(shownView()).toBe('home');
      await act(async () => {
        window.history.forward();
        await new Promise((resolve) =>
          window.addEventListener('popstate', resolve, { once: true }),
        );
      });
      expect(shownView()).toBe(`detail ${JSON.stringify(word)}`);
    },
  );
});

describe('every view', () => {
  it.each(['/home', '/detail/x', '/detail', '/reverselookup', '/settings'])(
    '%s has the background and the tool box',
    (address) => {
      const { container } = renderAt(address);
      expect(
        container.querySelector('#sakura-container.sakura > img.background-img'),
      ).toHaveAttribute('alt', '');
      expect(screen.getByRole('button', { name: 'add' })).toBeVisible();
    },
  );
});

describe('not-found view', () => {
  it('shows the 404 card and leads home', async () => {
    renderAt('/settings');
    // An unreachable picture keeps its box, hidden, so no broken-image mark shows.
    const picture = screen.getByRole('img', { name: 'Page not found' });
    expect(picture).toBeVisible();
    fireEvent.error(picture);
    expect(picture).not.toBeVisible();
    expect(picture.closest('.error-img')).toBeInTheDocument();
    expect(screen.getByText('你仿佛来到了没有知识的荒原。')).toHaveClass('error_subtitle');
    await userEvent.click(screen.getByRole('button', { name: '回首页' }));
    expect(shownView()).toBe('home');
    expect(screen.getByTestId('address')).toHaveTextContent('/home');
  });
});

describe('tool box', () => {
  beforeEach(() => {
    document.documentElement.style.removeProperty('zoom');
  });

  const toggle = () => screen.getByRole('button', { name: 'add' });
  const tool = (name: string) => screen.queryByRole('button', { name });

  it('shows its tools only while expanded, and keeps that state across views', async () => {
    renderAt('/home');
    expect(toggle().querySelector('[data-testid="ExpandLessIcon"]')).not.toBeNull();
    expect(tool('home')).toBeNull();

    await userEvent.click(toggle());
    expect(toggle().querySelector('[data-testid="ExpandMoreIcon"]')).not.toBeNull();
    for (const name of ['home', 'setting', 'zoomin', 'zoomout']) expect(tool(name)).not.toBeNull();

    await userEvent.click(tool('setting')!);
    expect(shownView()).toBe('notfound');
    expect(screen.getByTestId('address')).toHaveTextContent('/settings');
    expect(tool('home')).not.toBeNull();

    await userEvent.click(tool('home')!);
    expect(shownView()).toBe('home');

    await userEvent.click(toggle());
    expect(toggle().querySelector('[data-testid="ExpandLessIcon"]')).not.toBeNull();
    // The group stays mounted for its transition but is hidden and takes no clicks.
    await vi.waitFor(() => expect(tool('home')).toBeNull());
  });

  it('zooms the page in 10 % steps between 50 % and 200 %, also from the keyboard', async () => {
    renderAt('/home');
    const zoom = () => document.documentElement.style.getPropertyValue('zoom') || '1';
    await userEvent.click(toggle());

    await userEvent.click(tool('zoomin')!);
    expect(zoom()).toBe('1.1');
    await userEvent.click(tool('zoomout')!);
    await userEvent.click(tool('zoomout')!);
    expect(zoom()).toBe('0.9');

    const press = (key: string) =>
      act(() => {
        window.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true }));
      });
    for (let i = 0; i < 20; i++) press('=');
    expect(zoom()).toBe('2');
    press('0');
    expect(zoom()).toBe('1');
    for (let i = 0; i < 20; i++) press('-');
    expect(zoom()).toBe('0.5');
    press('+');
    expect(zoom()).toBe('0.6');

    // Without Ctrl the keys are ordinary typing.
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: '0' }));
    });
    expect(zoom()).toBe('0.6');

    // The wheel with Ctrl zooms the page, not the engine; without Ctrl it scrolls.
    const wheel = (deltaY: number, ctrlKey: boolean) => {
      const event = new WheelEvent('wheel', { deltaY, ctrlKey, cancelable: true });
      act(() => {
        window.dispatchEvent(event);
      });
      return event.defaultPrevented;
    };
    expect(wheel(-100, true)).toBe(true);
    expect(zoom()).toBe('0.7');
    expect(wheel(100, true)).toBe(true);
    expect(wheel(100, true)).toBe(true);
    expect(zoom()).toBe('0.5');
    expect(wheel(-100, false)).toBe(false);
    expect(zoom()).toBe('0.5');
  });
});
