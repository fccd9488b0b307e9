// Registration through the sign-up pages, as a new person does it: shared by the specs that need
// a signed-in person and are not about sign-up itself.
import { expect, type BrowserContext, type Page } from '@playwright/test';
import { fromMail } from './outbox';

export const PASSWORD = 'correct-horse-battery';

/**
 * Registers `name` with a fresh address on the web client at `webUrl`, enters the code from the
 * verification mail and waits for the dashboard. Returns the address.
 */
export async function registerThroughPages(
  page: Page,
  webUrl: string,
  name: string,
  options: { timeout?: number } = {},
): Promise<string> {
  const email = `${name.split(' ')[0].toLowerCase()}.${Date.now()}@example.com`;
  await page.goto(`${webUrl}/signup/user/`);
  await page.getByLabel('Full name').fill(name);
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(PASSWORD);
  await page.getByLabel('Password').press('Enter');
  await expect(page).toHaveURL(/\/signup\/finish\?email=/);
  await page.getByLabel('Verification code').fill(await fromMail(email, /verification code is (\d{6})/));
  await page.getByRole('button', { name: 'Verify code' }).click();
  await expect(page).toHaveURL(/\/overview(\?|$)/, { timeout: options.timeout });
  await expect(page.getByTestId('dashboard-layout')).toBeVisible({ timeout: options.timeout });
  return email;
}

/**
 * Signs `person` in anew through the sign-in page and waits until the new session names `teamId`:
 * a session names the team it was opened in, so people who joined another team sign in again.
 */
export async function signInAgain(
  person: { context: BrowserContext; page: Page; email: string },
  webUrl: string,
  teamId: string,
): Promise<void> {
  await person.context.clearCookies();
  await person.page.goto(`${webUrl}/signin`);
  await person.page.getByLabel('Email').fill(person.email);
  await person.page.getByLabel('Password').fill(PASSWORD);
  await person.page.getByLabel('Password').press('Enter');
  await expect
    .poll(async () => {
      const cookie = (await person.context.cookies()).find((c) => c.name === 'user');
      return cookie ? (JSON.parse(decodeURIComponent(cookie.value)) as { teamId?: string }).teamId : undefined;
    }, { timeout: 30_000 })
    .toBe(teamId);
}
