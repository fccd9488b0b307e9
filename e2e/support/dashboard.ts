// Signed-in people and the dashboard's own controls, shared by the dashboard specs.
import { expect, type Browser, type BrowserContext, type Locator, type Page } from '@playwright/test';
import { reachRealApi } from './real-api';
import { registerThroughPages } from './sign-up';

export const webUrl = () => process.env.QV_WEB_URL!;
export const apiUrl = () => process.env.QV_API_URL!;

export interface Person {
  context: BrowserContext;
  page: Page;
  email: string;
}

export async function signUp(browser: Browser, name: string): Promise<Person> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await reachRealApi(context);
  const page = await context.newPage();
  const email = await registerThroughPages(page, webUrl(), name);
  return { context, page, email };
}

/** A GraphQL call with the person's session, for steps whose screens belong to other features. */
export async function gql<T>(person: Pick<Person, 'context'>, query: string, variables: Record<string, unknown> = {}): Promise<T> {
  const response = await person.context.request.post(`${apiUrl()}/`, { data: { query, variables } });
  const body = (await response.json()) as { data: T; errors?: { message: string }[] };
  expect(body.errors ?? []).toEqual([]);
  return body.data;
}

export const spaceNames = (page: Page) => page.getByTestId('sidebar-space').getByTestId('space-name').allTextContents();
export const spaceRow = (page: Page, name: string): Locator =>
  page.getByTestId('sidebar-space').filter({ has: page.getByTestId('space-name').getByText(name, { exact: true }) });

export async function createTeam(page: Page, name: string): Promise<void> {
  await page.getByTestId('team-name').click();
  await page.getByRole('menuitem', { name: 'Create Team' }).click();
  await page.getByPlaceholder("Input your team's name").fill(name);
  // The creator lands in the new team: the page loads anew at its overview.
  await Promise.all([page.waitForEvent('load'), page.getByRole('button', { name: 'Create', exact: true }).click()]);
  await expect(page).toHaveURL(/\/overview$/);
  await expect(page.getByTestId('team-name')).toHaveText(name);
}

export async function switchTeam(page: Page, name: string): Promise<void> {
  await page.getByTestId('team-name').click();
  await Promise.all([page.waitForEvent('load'), page.getByRole('menuitem', { name, exact: true }).click()]);
  await expect(page).toHaveURL(/\/overview$/);
  await expect(page.getByTestId('team-name')).toHaveText(name);
}

export async function createSpace(page: Page, name: string): Promise<string> {
  await page.getByTestId('create-button').click();
  await page.getByRole('menuitem', { name: 'New Space' }).click();
  const dialog = page.getByTestId('space-dialog');
  await dialog.getByPlaceholder('Type your space name here').fill(name);
  await dialog.getByPlaceholder('Type your space name here').press('Enter');
  await expect(dialog).toBeHidden();
  await expect(spaceRow(page, name)).toBeVisible();
  await expect(page).toHaveURL(/\/[0-9a-f]{24}$/);
  return new URL(page.url()).pathname.slice(1);
}

/** The rail's open invitation of `team`. */
export const invitationOf = (page: Page, team: string): Locator =>
  page.getByRole('button', { name: `Invitation to join ${team}`, exact: true });

/** Accepts `team`'s invitation from the rail; the page loads anew in that team. */
export async function acceptInvitation(page: Page, team: string): Promise<void> {
  await invitationOf(page, team).click();
  await Promise.all([page.waitForEvent('load'), page.getByRole('menuitem', { name: 'Accept' }).click()]);
  // The address's query string survives a switch of team, like the one sign-up leaves behind.
  await expect(page).toHaveURL(/\/overview(\?[^/]*)?$/);
  await expect(page.getByTestId('team-name')).toHaveText(team);
}

/**
 * Names `owner`'s team `team` and brings `guest` into it by accepting the invitation from the
 * rail, for specs whose subject is not the team itself.
 */
export async function inviteIntoTeam(owner: Pick<Person, 'context'>, guest: Pick<Person, 'page' | 'email'>, team: string): Promise<void> {
  const { getTeam } = await gql<{ getTeam: { id: string } }>(owner, '{ getTeam { id } }');
  await gql(owner, 'mutation($t: ID!, $n: String) { updateTeam(team: $t, name: $n) { id } }', { t: getTeam.id, n: team });
  await gql(owner, 'mutation($e: String) { addUserTeam(email: $e) { id } }', { e: guest.email });
  // The page may still be finishing its own post-sign-up load; a reload then aborts, so retry.
  await expect(async () => {
    await guest.page.reload();
  }).toPass();
  await acceptInvitation(guest.page, team);
}
