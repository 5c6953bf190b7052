// The page's only way to the host. The host (or a test harness) injects window.yanhai before
// the page script runs; nothing else in the page touches it.

export type JsonValue =
  null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

interface HostChannel {
  /** Resolves with the command's result; rejects with the host's error text. */
  invoke(cmd: string, args: Record<string, JsonValue>): Promise<unknown>;
}

declare global {
  interface Window {
    yanhai?: HostChannel;
  }
}

/** Sends one command to the host. Fails with the host's text when the host rejects it. */
export function invoke(cmd: string, args: Record<string, JsonValue>): Promise<unknown> {
  const channel = window.yanhai;
  if (!channel) return Promise.reject('the host channel window.yanhai is missing');
  return channel.invoke(cmd, args);
}
