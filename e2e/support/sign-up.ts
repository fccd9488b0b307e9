// Registration through the sign-up pages, as a new person does it: shared by the specs that need
// a signed-in person and are not about sign-up itself.
import { expect, type Page } from '@playwright/test';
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
