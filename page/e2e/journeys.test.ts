import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startSession, type Session } from './harness';

let session: Session;
let page: Page;

beforeAll(async () => {
  session = await startSession();
  page = session.page;
});
afterAll(async () => {
  await session?.close();
});

const path = () => decodeURIComponent(new URL(page.url()).pathname);
const headings = () => page.locator('h1').allTextContents();
const field = () => page.getByRole('combobox');

describe('look-up journeys', () => {
  it('starts at /home', async () => {
    await page.goto(session.origin + '/');
    await page.getByRole('heading', { name: '青简文典' }).waitFor();
    expect(path()).toBe('/home');
    await page.waitForFunction(
      () => (document.querySelector('.subtitle')?.textContent ?? '').length >= 3,
    );
    await session.screenshot('home');
  });

  it('types, picks a proposal and shows its entries', async () => {
    await field().click();
    await field().pressSequentially('行');
    const options = page.getByRole('option');
    await expect.poll(() => options.allTextContents()).toEqual(['行', '行', '行人']);
    await session.screenshot('home-proposals');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForURL('**/detail/**');
    expect(path()).toBe('/detail/行');
    await expect.poll(headings).toEqual(['行', '行', '行', '衍']);
    expect(await field().inputValue()).toBe('行');
    await session.screenshot('detail');
  });

  it('queries once per input-method composition, when it ends', async () => {
    const completions = () =>
      session.wires
        .map((wire) => JSON.parse(wire) as { sql?: string; values?: string[] })
        .filter((message) => message.sql?.includes('LIKE'))
        .map((message) => message.values!.find((value) => value.startsWith('%')));
    await field().fill('');
    const before = completions().length;
    const cdp = await session.context.newCDPSession(page);
    await field().focus();
    for (const text of ['y', 'yi', '一']) {
      await cdp.send('Input.imeSetComposition', {
        text,
        selectionStart: text.length,
        selectionEnd: text.length,
      });
    }
    await page.waitForTimeout(200);
    expect(completions().length).toBe(before);
    await cdp.send('Input.insertText', { text: '一' });
    // In the order the database returns them, which the index may change: compared sorted.
    await expect
      .poll(async () => (await page.getByRole('option').allTextContents()).sort())
      .toEqual(['一', '一心', '壹']);
    expect(completions().slice(before)).toEqual(['%一%']);
    await cdp.detach();
    await page.keyboard.press('Escape');
  });

  it('looks a chip up in place and walks back', async () => {
    await page.getByRole('button', { name: '～人' }).click();
    await expect.poll(headings).toEqual(['行人']);
    expect(await field().inputValue()).toBe('行人');
    expect(path()).toBe('/detail/行');
    await page.getByRole('button', { name: 'back' }).click();
    await expect.poll(headings).toEqual(['行', '行', '行', '衍']);
    expect(await field().inputValue()).toBe('行');
  });

  it('keeps the back button in place while the entries scroll', async () => {
    const back = page.getByRole('button', { name: 'back' });
    const before = await back.boundingBox();
    await page.mouse.wheel(0, 400);
    await page.waitForTimeout(100);
    expect(await page.evaluate(() => window.scrollY)).toBeGreaterThan(0);
    expect(await back.boundingBox()).toEqual(before);
    expect(before).toMatchObject({ x: 6, y: 85 });
  });
});

describe('reverse lookup journey', () => {
  it('highlights matches, pages and opens the drawer', async () => {
    await page.goto(session.origin + '/home');
    await page.getByRole('button', { name: '反查文言' }).click();
    expect(path()).toBe('/reverselookup');
    await page.getByRole('textbox', { name: '請輸入要反查的文本' }).fill('古');
    await page.getByRole('button', { name: 'search' }).click();
    const rows = page.locator('.MuiListItemButton-root');
    await expect.poll(() => rows.count()).toBe(10);
    const mark = page.locator('span[style*="yellow"]').first();
    expect(await mark.textContent()).toBe('古');
    expect(await mark.evaluate((el) => getComputedStyle(el).backgroundColor)).toBe(
      'rgb(255, 255, 0)',
    );
    await session.screenshot('reverselookup');

    await page.getByRole('button', { name: 'Go to page 2' }).click();
    await expect.poll(() => rows.allTextContents()).toEqual(['古子古時第11義。']);
    await rows.first().click();
    const drawer = page.getByRole('dialog');
    await drawer.waitFor();
    expect(await drawer.locator('h1').allTextContents()).toEqual(['古子']);
    await expect.poll(() => drawer.boundingBox()).toEqual({ x: 0, y: 0, width: 500, height: 600 });
    await session.screenshot('reverselookup-drawer');
    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });
  });
});

describe('unknown addresses', () => {
  it('shows the not-found card, and 回首页 leads home', async () => {
    await page.goto(session.origin + '/settings');
    await page.getByRole('heading', { name: '404' }).waitFor();
    await session.screenshot('notfound');
    await page.getByRole('button', { name: '回首页' }).click();
    await page.getByRole('heading', { name: '青简文典' }).waitFor();
    expect(path()).toBe('/home');
  });
});
