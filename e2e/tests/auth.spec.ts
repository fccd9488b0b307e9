import { expect, test, type Page } from '@playwright/test';
import { fromMail } from '../support/outbox';
import { BUILT_API, reachRealApi } from '../support/real-api';

const password = 'correct-horse-battery';
const webUrl = () => process.env.QV_WEB_URL!;

async function signUpAndVerify(page: Page, email: string): Promise<void> {
  await page.goto(`${webUrl()}/signup/user/`);
  await page.getByLabel('Full name').fill('ann lee');
  await expect(page.getByLabel('Full name')).toHaveValue('Ann Lee');
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.getByLabel('Password').press('Enter');
  await expect(page).toHaveURL(/\/signup\/finish\?email=/);

  const code = await fromMail(email, /verification code is (\d{6})/);
  await page.getByLabel('Verification code').fill(code);
  await page.getByRole('button', { name: 'Verify code' }).click();
  // The query string travels with the new session; the address bar shows the dashboard.
  await expect(page).toHaveURL(/\/overview(\?|$)/);
}

async function signIn(page: Page, email: string, password: string): Promise<void> {
  await page.goto(`${webUrl()}/signin`);
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.getByLabel('Password').press('Enter');
}

test('sign up, verify with the mailed code, sign out, sign in again, and a wrong password', async ({ page, context }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await reachRealApi(context, { sockets: false });
  const email = `ann.${Date.now()}@example.com`;

  await signUpAndVerify(page, email);
  const user = (await context.cookies()).find((c) => c.name === 'user');
  expect(JSON.parse(decodeURIComponent(user!.value)).email).toBe(email);

  // Signing out is the server's Logout; the next page load finds no session.
  await page.evaluate(async (api) => {
    await fetch(`${api}/`, {
      method: 'POST',
      credentials: 'include',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ query: 'mutation Logout { logout }', operationName: 'Logout' }),
    });
  }, BUILT_API);
  await page.goto(`${webUrl()}/overview`);
  await expect(page).toHaveURL(/\/signin$/);

  await signIn(page, email, 'not-the-password');
  await expect(page.getByRole('alert')).toHaveText('Invalid password');
  await expect(page).toHaveURL(/\/signin$/);

  await signIn(page, `nobody.${Date.now()}@example.com`, password);
  await expect(page.getByRole('alert')).toHaveText('Invalid email');

  await signIn(page, email, password);
  await expect(page).toHaveURL(/\/overview$/);
  expect(errors).toEqual([]);
});

test('a forgotten password is replaced through the mailed link, whose token leaves the address bar', async ({ page, context }) => {
  await reachRealApi(context, { sockets: false });
  const email = `bo.${Date.now()}@example.com`;
  await signUpAndVerify(page, email);
  await context.clearCookies();

  await page.goto(`${webUrl()}/signup/forgot`);
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Email').press('Enter');
  await expect(page.getByRole('status').filter({ hasText: 'reset link' })).toHaveText(`A reset link was sent to ${email}.`);

  const link = await fromMail(email, /(http\S+\/signup\/recover\?\S+)/);
  await page.goto(link);
  await page.getByLabel('New password').fill('a-brand-new-secret');
  await page.getByLabel('Confirm password').fill('a-brand-new-secret');
  await page.getByLabel('Confirm password').press('Enter');
  await expect(page).toHaveURL(/\/overview(\?|$)/);
  expect(page.url()).not.toContain('token=');

  await context.clearCookies();
  await signIn(page, email, password);
  await expect(page.getByRole('alert')).toHaveText('Invalid password');
  await signIn(page, email, 'a-brand-new-secret');
  await expect(page).toHaveURL(/\/overview$/);
});
