// Helpers of the view tests: render a view inside a router and the page's search bus, watch the
// address, and count or hold back the page's calls to the host.
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from '../../app/router';
import { createSearchBus, SearchBusContext, type SearchBus } from '../../app/searchBus';

function Address() {
  const { pathname } = useLocation();
  return <output data-testid="address">{pathname}</output>;
}

/** Renders `ui` at `address` with a fresh bus; the current address is in the "address" test id. */
export function renderView(ui: ReactNode, address = '/') {
  const bus = createSearchBus();
  const result = render(
    <SearchBusContext value={bus}>
      <MemoryRouter initialEntries={[address]}>
        {ui}
        <Address />
      </MemoryRouter>
    </SearchBusContext>,
  );
  return { ...result, bus };
}

export type { SearchBus };

interface HostCall {
  cmd: string;
  args: Record<string, unknown>;
  release(): void;
}

/**
 * Watches the page's calls to the host from now until `restore`. Every call still reaches the
 * real bridge; while `hold` is set its reply is kept back until the call's `release`.
 */
export function watchHost() {
  const host = window.yanhai!;
  const original = host.invoke;
  const calls: HostCall[] = [];
  const state = { hold: false };
  host.invoke = (cmd, args) => {
    const reply = original.call(host, cmd, args);
    // Marked as handled now; the caller still sees a failure through the chain below.
    reply.catch(() => {});
    let release = () => {};
    const gate = state.hold
      ? new Promise<void>((resolve) => (release = resolve))
      : Promise.resolve();
    calls.push({ cmd, args, release: () => release() });
    return gate.then(() => reply);
  };
  return {
    calls,
    /** The values bound by each "select" sent so far. */
    selects: () =>
      calls.filter((call) => call.cmd.endsWith('|select')).map((call) => call.args.values),
    set hold(value: boolean) {
      state.hold = value;
    },
    restore: () => {
      host.invoke = original;
    },
  };
}
