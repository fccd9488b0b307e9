import { expect, test } from '@playwright/test';

const webUrl = () => process.env.QV_WEB_URL!;

test('the served client renders on a deep route and reaches the collaboration service', async ({ page }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // A client route, not a file: answered by the entry page.
  await page.goto(`${webUrl()}/0123456789abcdef01234567/tasks`);
  await expect(page.getByRole('heading', { name: 'Quorvane' })).toBeVisible();

  const collabOpened = await page.evaluate(
    (url) =>
      new Promise<boolean>((resolve) => {
        const ws = new WebSocket(`${url}/collaboration/temp`);
        ws.onopen = () => {
          ws.close();
          resolve(true);
        };
        ws.onerror = () => resolve(false);
      }),
    process.env.QV_COLLAB_URL!,
  );
  expect(collabOpened).toBe(true);
  expect(errors).toEqual([]);
});

test('two users in separate browser contexts each get the client', async ({ browser }) => {
  const contexts = await Promise.all([browser.newContext(), browser.newContext()]);
  for (const context of contexts) {
    const page = await context.newPage();
    await page.goto(webUrl());
    await expect(page.locator('#root h1')).toHaveText('Quorvane');
  }
  await Promise.all(contexts.map((c) => c.close()));
});
