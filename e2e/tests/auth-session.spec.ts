import { expect, test, type BrowserContext, type Page, type Response } from '@playwright/test';
import { BUILT_API, reachRealApi } from '../support/real-api';
import { startServers, type RunningServers } from '../support/servers';
import { registerThroughPages } from '../support/sign-up';

// A server of its own whose access tokens live a few seconds, so a session expires mid-test.
const ACCESS_SECONDS = 8;
let servers: RunningServers;

test.beforeAll(async () => {
  servers = await startServers({ serverArgs: ['--access-token-seconds', String(ACCESS_SECONDS)] });
});
test.afterAll(async () => {
  await servers?.stop();
});

async function signUp(page: Page, context: BrowserContext): Promise<void> {
  await reachRealApi(context, { apiUrl: servers.apiUrl });
  await registerThroughPages(page, servers.webUrl, 'Sam Reed');
}

interface Seen {
  operation: string;
  error: string | undefined;
}

/** GraphQL answers over HTTP, in the order they arrive. */
function recordAnswers(page: Page): Seen[] {
  const seen: Seen[] = [];
  page.on('response', async (response: Response) => {
    const request = response.request();
    if (!request.url().startsWith(BUILT_API) || request.method() !== 'POST') return;
    const operation = (request.postDataJSON() as { operationName?: string } | null)?.operationName ?? '';
    try {
      const body = (await response.json()) as { errors?: { message: string }[] };
      seen.push({ operation, error: body.errors?.[0]?.message });
    } catch {
      seen.push({ operation, error: 'unreadable' });
    }
  });
  return seen;
}

async function createSpace(page: Page, name: string, { mayLeave = false } = {}): Promise<void> {
  const steps = async () => {
    await page.getByTestId('create-button').click();
    await page.getByRole('menuitem', { name: 'New Space' }).click();
    const dialog = page.getByTestId('space-dialog');
    await dialog.getByPlaceholder('Type your space name here').fill(name);
    await dialog.getByPlaceholder('Type your space name here').press('Enter', { noWaitAfter: true });
  };
  if (!mayLeave) return steps();
  await Promise.race([steps().catch(() => undefined), page.waitForURL(/\/signin$/)]);
}

const sidebarSpace = (page: Page, name: string) =>
  page.getByTestId('sidebar-space').filter({ has: page.getByTestId('space-name').getByText(name, { exact: true }) });

test('an expired access token is renewed and the operation goes through, with the user left on the page', async ({ page, context }) => {
  await signUp(page, context);
  // Let the access token lapse; the refresh token is still good.
  await page.waitForTimeout((ACCESS_SECONDS + 1) * 1000);
  const seen = recordAnswers(page);
  let loads = 0;
  page.on('load', () => (loads += 1));

  await createSpace(page, 'Renewed');
  await expect(sidebarSpace(page, 'Renewed')).toBeVisible();
  // No page load: the dashboard went on to the new space's page by itself.
  await expect(page).toHaveURL(new RegExp(`^${servers.webUrl}/[0-9a-f]{24}$`));
  expect(loads).toBe(0);
  // Whatever ran first met the lapsed token and was renewed (operations answered after one
  // renewal may start a second, which is fine: no renewal failed). The space was made, and
  // nothing else failed: the operations still watched were sent again and answered (queries of
  // the space dialog, closed by then, need not be).
  await expect.poll(() => seen.filter((s) => s.operation === 'SetProject').at(-1)).toEqual({ operation: 'SetProject', error: undefined });
  expect(seen.some((s) => s.error === 'Token expired or invalid')).toBe(true);
  const renewals = seen.filter((s) => s.operation === 'RefreshToken');
  expect(renewals.length).toBeGreaterThan(0);
  expect(renewals.every((s) => s.error === undefined)).toBe(true);
  expect(seen.filter((s) => s.error !== undefined && s.error !== 'Token expired or invalid')).toEqual([]);
});

test('a refresh token that was already used ends the session: the user lands on /signin once and stays', async ({ page, context }) => {
  await signUp(page, context);
  // Someone else renews with a copy of the refresh token first; the browser's copy is now spent.
  const spent = (await context.cookies()).find((c) => c.name === 'refresh-token')!;
  const renewed = await context.request.post(`${servers.apiUrl}/`, {
    data: { query: 'mutation RefreshToken { refreshToken { token } }', operationName: 'RefreshToken' },
  });
  expect(((await renewed.json()) as { errors?: unknown[] }).errors).toBeUndefined();
  await context.addCookies([spent]);
  await page.waitForTimeout((ACCESS_SECONDS + 1) * 1000);

  let loads = 0;
  page.on('load', () => (loads += 1));
  const seen = recordAnswers(page);
  // Any operation of the dialog may meet the ended session first and take the page away mid-typing.
  await createSpace(page, 'Never', { mayLeave: true });
  await expect(page).toHaveURL(new RegExp(`^${servers.webUrl}/signin$`));
  await expect(page.getByLabel('Password')).toBeVisible();
  // Settled on the sign-in page: no bouncing back to the dashboard and out again.
  await page.waitForTimeout(2000);
  expect(loads).toBe(1);
  expect(page.url()).toBe(`${servers.webUrl}/signin`);
  // One renewal was tried (its answer went with the page that left); the server ended the session.
  expect(seen.filter((s) => s.operation === 'RefreshToken')).toHaveLength(1);
  expect((await context.cookies()).map((c) => c.name)).not.toContain('user');
});
