import { expect, test, type Page } from '@playwright/test';
import { acceptInvitation, gql, invitationOf as invitation, signUp, type Person } from '../support/dashboard';

test.describe.configure({ mode: 'serial' });

async function teamOptions(page: Page): Promise<string[]> {
  await page.getByTestId('team-name').click();
  const names = await page.getByTestId('team-option').allTextContents();
  await page.keyboard.press('Escape');
  return names;
}

/** Ann's current team under a new name; its id. */
async function nameTeam(ann: Person, name: string): Promise<string> {
  const { getTeam } = await gql<{ getTeam: { id: string } }>(ann, '{ getTeam { id } }');
  await gql(ann, 'mutation($t: ID!, $n: String) { updateTeam(team: $t, name: $n) { id } }', { t: getTeam.id, n: name });
  return getTeam.id;
}

test('an invited person sees the invitation live, declines one and accepts another', async ({ browser }) => {
  const ann = await signUp(browser, 'Ann Invites');
  const bob = await signUp(browser, 'Bob Invited');
  const errors: string[] = [];
  bob.page.on('pageerror', (e) => errors.push(e.message));
  const suffix = Date.now() % 100000;
  const acme = `Acme ${suffix}`;
  const beta = `Beta ${suffix}`;
  const bobsTeam = (await bob.page.getByTestId('team-name').textContent()) ?? '';

  // The members screen belongs to another feature; the invitation is the same operation.
  await nameTeam(ann, acme);
  await gql(ann, 'mutation($e: String) { addUserTeam(email: $e) { id } }', { e: bob.email });

  // Bob's rail shows it without a reload; it is not a team he can switch to yet.
  await expect(invitation(bob.page, acme)).toBeVisible();
  expect(await teamOptions(bob.page)).not.toContain(acme);

  // A second team of Ann's invites him too; he declines that one.
  const { getUser: annUser } = await gql<{ getUser: { id: string } }>(ann, '{ getUser { id } }');
  const { setTeam } = await gql<{ setTeam: { id: string } }>(ann, 'mutation($n: String) { setTeam(name: $n) { id } }', { n: beta });
  await gql(ann, 'mutation($t: ID!, $u: ID) { updateTeam(team: $t, user: $u) { id } }', { t: setTeam.id, u: annUser.id });
  await gql(ann, 'mutation($e: String) { addUserTeam(email: $e) { id } }', { e: bob.email });
  await expect(invitation(bob.page, beta)).toBeVisible();
  await invitation(bob.page, beta).click();
  await bob.page.getByRole('menuitem', { name: 'Decline' }).click();
  await expect(invitation(bob.page, beta)).toBeHidden();
  await expect(invitation(bob.page, acme)).toBeVisible();
  // The invitation leaves Bob's page at once; the server hears the answer a moment later.
  await expect
    .poll(async () => (await gql<{ getTeam: { invited: { email: string }[] } }>(ann, '{ getTeam { invited { email } } }')).getTeam.invited.map((u) => u.email))
    .not.toContain(bob.email);
  await bob.page.reload();
  await expect(invitation(bob.page, acme)).toBeVisible();
  await expect(invitation(bob.page, beta)).toHaveCount(0);
  await expect(bob.page.getByTestId('team-name')).toHaveText(bobsTeam);

  // Accepting Acme's moves him into it: the page loads anew in that team.
  await acceptInvitation(bob.page, acme);
  await expect(invitation(bob.page, acme)).toHaveCount(0);
  expect(await teamOptions(bob.page)).toEqual(expect.arrayContaining([acme, bobsTeam]));
  expect(errors).toEqual([]);

  await ann.context.close();
  await bob.context.close();
});
