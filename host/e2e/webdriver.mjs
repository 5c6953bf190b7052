// A small W3C WebDriver client over fetch, enough to drive the app through WebKitWebDriver.

export class WebDriverError extends Error {}

async function request(method, url, body, timeoutMs) {
  const response = await fetch(url, {
    method,
    signal: timeoutMs ? AbortSignal.timeout(timeoutMs) : undefined,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    throw new WebDriverError(`${method} ${url}: ${response.status} ${text.slice(0, 200)}`);
  }
  if (!response.ok || (json.value && json.value.error)) {
    const v = json.value || {};
    throw new WebDriverError(
      `${method} ${url}: ${v.error || response.status}: ${v.message || text}`,
    );
  }
  return json.value;
}

export class Session {
  static async start(driverUrl, browserOptions, timeoutMs) {
    const value = await request(
      'POST',
      `${driverUrl}/session`,
      { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': browserOptions } } },
      timeoutMs,
    );
    return new Session(`${driverUrl}/session/${value.sessionId}`, value.capabilities);
  }

  constructor(base, capabilities) {
    this.base = base;
    this.capabilities = capabilities;
  }

  cmd(method, path, body) {
    return request(method, `${this.base}${path}`, body);
  }

  url() {
    return this.cmd('GET', '/url');
  }

  title() {
    return this.cmd('GET', '/title');
  }

  navigate(url) {
    return this.cmd('POST', '/url', { url });
  }

  back() {
    return this.cmd('POST', '/back', {});
  }

  refresh() {
    return this.cmd('POST', '/refresh', {});
  }

  windowRect() {
    return this.cmd('GET', '/window/rect');
  }

  windowHandles() {
    return this.cmd('GET', '/window/handles');
  }

  closeWindow() {
    return this.cmd('DELETE', '/window');
  }

  // Runs a function body in the page; `args` arrive as `arguments`.
  execute(script, args = []) {
    return this.cmd('POST', '/execute/sync', { script, args });
  }

  // Runs an async function body in the page and returns what it resolves with.
  executeAsync(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ value }), (e) => done({ thrown: e instanceof Error ? e.message : e }));`;
    return this.cmd('POST', '/execute/async', { script, args }).then((r) => {
      if (r && 'thrown' in r) throw new WebDriverError(`page script threw: ${r.thrown}`);
      return r ? r.value : r;
    });
  }

  async screenshot() {
    return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64');
  }

  delete() {
    return request('DELETE', this.base);
  }
}

export async function waitFor(what, probe, timeoutMs = 15000, intervalMs = 100) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) {
      throw new Error(
        `timed out waiting for ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`,
      );
    }
    await new Promise((r) => setTimeout(r, intervalMs));
  }
}
