import { expect, test } from '@playwright/test';
import { BUILT_API, reachRealApi } from '../support/real-api';

const webUrl = () => process.env.QV_WEB_URL!;

test("sign-in with Google runs through the server's stand-in provider page and lands on the dashboard", async ({ page, context }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await reachRealApi(context, { sockets: false });
  // The sign-in leaves the page for the API's own pages and comes back by redirects, which the
  // browser must follow itself (with its cookies), so these answers pass through unfollowed.
  const apiUrl = process.env.QV_API_URL!;
  // The page leaves for other origins mid-flight here; a request it abandoned has no one to answer.
  await context.route(`${BUILT_API}/**`, async (route) => {
    try {
      const response = await route.fetch({ url: route.request().url().replace(BUILT_API, apiUrl) });
      await route.fulfill({ response });
    } catch {
      await route.abort().catch(() => undefined);
    }
  });
  await context.route(`${BUILT_API}/api/oauth/**`, async (route) => {
    const response = await route.fetch({ url: route.request().url().replace(BUILT_API, apiUrl), maxRedirects: 0 });
    await route.fulfill({ response });
  });
  const email = `gail.${Date.now()}@example.com`;

  await page.goto(`${webUrl()}/signin`);
  // Leaving the page cuts its own requests short; let it settle first.
  await page.waitForLoadState('networkidle');
  await page.getByRole('button', { name: 'Continue with Google' }).click();
  await expect(page).toHaveURL(/\/api\/oauth\/local\/authorize\?flow=/);
  await expect(page.getByRole('heading', { name: 'Sign in with Google' })).toBeVisible();
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('First name').fill('Gail');
  await page.getByLabel('Last name').fill('Moss');
  await page.getByRole('button', { name: 'Continue' }).click();

  await expect(page).toHaveURL(new RegExp(`^${webUrl()}/overview$`));
  await expect(page.getByTestId('dashboard-layout')).toBeVisible();
  const user = (await context.cookies()).find((c) => c.name === 'user');
  expect(JSON.parse(decodeURIComponent(user!.value)).email).toBe(email);
  expect((await context.cookies()).map((c) => c.name)).not.toContain('qv-oauth-nonce');
  expect(errors).toEqual([]);
});
