import { expect, test } from '@playwright/test';

const webUrl = () => process.env.QV_WEB_URL!;
const SPACE = '0123456789abcdef01234567';

test('a signed-out visitor on a deep route lands on sign-in, and the collaboration service turns away a socket without a session', async ({ page }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // A client route, not a file: answered by the entry page, which routes a signed-out visitor
  // to sign-in and keeps the query string.
  await page.goto(`${webUrl()}/${SPACE}/tasks?from=mail`);
  await expect(page.getByRole('heading', { name: 'Sign in to Quorvane' })).toBeVisible();
  await expect(page).toHaveURL(/\/signin\?from=mail$/);
  // The loading screen has faded and is gone.
  await expect(page.getByRole('status', { name: 'Loading' })).toHaveCount(0);
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');

  // Refused at the upgrade: the socket never opens (an accepted-then-closed socket would open first).
  const collabSocket = await page.evaluate(
    (url) =>
      new Promise<string>((resolve) => {
        const ws = new WebSocket(`${url}/collaboration/temp`);
        ws.onopen = () => {
          ws.close();
          resolve('opened');
        };
        ws.onerror = () => resolve('refused');
      }),
    process.env.QV_COLLAB_URL!,
  );
  expect(collabSocket).toBe('refused');
  const health = await page.request.get(`${process.env.QV_COLLAB_URL!.replace(/^ws:\/\/localhost/, 'http://127.0.0.1')}/healthz`);
  expect(health.ok()).toBe(true);
  expect(errors).toEqual([]);
});

test('two users in separate browser contexts each get the sign-in page', async ({ browser }) => {
  const contexts = await Promise.all([browser.newContext(), browser.newContext()]);
  for (const context of contexts) {
    const page = await context.newPage();
    await page.goto(webUrl());
    await expect(page.getByRole('heading', { name: 'Sign in to Quorvane' })).toBeVisible();
    await expect(page).toHaveURL(/\/signin$/);
  }
  await Promise.all(contexts.map((c) => c.close()));
});
