import { expect, test, type Page } from '@playwright/test';
import { acceptInvitation, createSpace, createTeam, gql, signUp, spaceNames, spaceRow, switchTeam, webUrl } from '../support/dashboard';
import { BUILT_API } from '../support/real-api';

/** Drags a space's grip onto another space's row. */
async function dragSpace(page: Page, moved: string, onto: string): Promise<void> {
  const grip = spaceRow(page, moved).getByTestId('space-grip');
  const target = spaceRow(page, onto);
  const from = (await grip.boundingBox())!;
  const to = (await target.boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 - 10, { steps: 4 });
  await page.mouse.move(from.x + from.width / 2, to.y + 4, { steps: 12 });
  await page.mouse.up();
}

test.describe.configure({ mode: 'serial' });

test('a new team with spaces in a dragged order, lists, team switch and a space template', async ({ browser }) => {
  const ann = await signUp(browser, 'Ann Lee');
  const { page } = ann;
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));

  const firstTeam = (await page.getByTestId('team-name').textContent()) ?? '';
  const team = `Acme ${Date.now() % 100000}`;
  await createTeam(page, team);
  // The server agrees: the new team is still the current one after a reload.
  await page.reload();
  await expect(page.getByTestId('team-name')).toHaveText(team);

  await createSpace(page, 'Alpha');
  await createSpace(page, 'Beta');
  await createSpace(page, 'Gamma');
  const before = await spaceNames(page);
  // New spaces are placed after the others; the personal space, never placed, comes last.
  expect(before.filter((n) => ['Alpha', 'Beta', 'Gamma'].includes(n))).toEqual(['Alpha', 'Beta', 'Gamma']);

  // The last space dragged to the top stays there after a reload and in a second tab.
  await dragSpace(page, 'Gamma', before[0]);
  const expected = ['Gamma', ...before.filter((n) => n !== 'Gamma')];
  await expect.poll(() => spaceNames(page)).toEqual(expected);
  await page.waitForTimeout(300);
  await page.reload();
  await expect.poll(() => spaceNames(page)).toEqual(expected);
  const second = await ann.context.newPage();
  await second.goto(`${webUrl()}/overview`);
  await expect.poll(() => spaceNames(second)).toEqual(expected);
  await second.close();

  // A list of a space, created from the sidebar under the tasks section.
  await spaceRow(page, 'Alpha').getByRole('button', { name: 'Alpha', exact: true }).click();
  await page.getByRole('button', { name: 'Tasks', exact: true }).click();
  await expect(page).toHaveURL(/\/[0-9a-f]{24}\/tasks$/);
  await page.getByRole('button', { name: 'Create List' }).click();
  const listDialog = page.getByTestId('list-dialog');
  await listDialog.getByLabel('Type a name').fill('Sprint 1');
  await listDialog.getByRole('button', { name: 'Create', exact: true }).click();
  await expect(listDialog).toBeHidden();
  await expect(page.getByTestId('sidebar-list').filter({ hasText: 'Sprint 1' })).toBeVisible();
  await expect(page).toHaveURL(/\/tasks\/[0-9a-f]{24}$/);

  // Alpha's workflow saved as a template, then applied to a new space.
  const alphaId = (await spaceRow(page, 'Alpha').getAttribute('data-space-id'))!;
  const alphaStates = await gql<{ getStatesProject: { value: string; position: number }[] }>(
    ann,
    'query($p: ID) { getStatesProject(project: $p) { value position } }',
    { p: alphaId },
  );
  const workflow = [...alphaStates.getStatesProject].sort((a, b) => a.position - b.position).map((s) => s.value);
  expect(workflow.length).toBeGreaterThan(1);
  await spaceRow(page, 'Alpha').hover();
  await spaceRow(page, 'Alpha').getByRole('button', { name: 'Space menu Alpha' }).click();
  await page.getByRole('menuitem', { name: 'Save as template' }).click();
  const templateDialog = page.getByTestId('space-template-dialog');
  await expect(templateDialog.getByTestId('template-state-row')).toHaveCount(workflow.length);
  // The last state is dropped from the template.
  await templateDialog.getByRole('button', { name: 'Remove' }).last().click();
  await templateDialog.getByLabel('Template name').fill('Lean flow');
  await templateDialog.getByRole('button', { name: 'Create template' }).click();
  await expect(templateDialog).toBeHidden();
  await expect(page.getByText('Template created', { exact: true })).toBeVisible();

  await page.getByTestId('create-button').click();
  await page.getByRole('menuitem', { name: 'New Space' }).click();
  const spaceDialog = page.getByTestId('space-dialog');
  await spaceDialog.getByTestId('template-picker-space').click();
  await page.getByRole('menuitem', { name: 'Lean flow' }).click();
  await expect(spaceDialog.getByTestId('template-workflow')).toHaveText(workflow.slice(0, -1).join(' · '));
  await expect(spaceDialog.getByPlaceholder('Type your space name here')).toHaveValue('Lean flow');
  await spaceDialog.getByRole('button', { name: 'Create space' }).click();
  await expect(spaceDialog).toBeHidden();
  const leanId = new URL(page.url()).pathname.slice(1);
  await expect
    .poll(async () => {
      const { getStatesProject } = await gql<{ getStatesProject: { value: string; position: number }[] }>(
        ann,
        'query($p: ID) { getStatesProject(project: $p) { value position } }',
        { p: leanId },
      );
      return [...getStatesProject].sort((a, b) => a.position - b.position).map((s) => s.value);
    })
    .toEqual(workflow.slice(0, -1));
  // The template's own space never shows among the spaces.
  expect((await spaceNames(page)).filter((n) => n === 'Lean flow')).toHaveLength(1);

  // Back to the first team: the page loads anew at its overview, without this team's spaces.
  await switchTeam(page, firstTeam);
  await expect.poll(() => spaceNames(page)).not.toContain('Alpha');
  expect(errors).toEqual([]);
  await ann.context.close();
});

test('an invited teammate sees a shared space live and is moved away when removed from it', async ({ browser }) => {
  // Two sign-ups with mailed codes before anything else happens.
  test.setTimeout(180_000);
  const ann = await signUp(browser, 'Ann Lee');
  const bob = await signUp(browser, 'Bob Ray');
  const team = `Crew ${Date.now() % 100000}`;
  await createTeam(ann.page, team);
  const shared = await createSpace(ann.page, 'Shared');
  await createSpace(ann.page, 'Private');

  // The team invitation screen belongs to another feature; the operation is the same.
  await gql(ann, 'mutation($e: String) { addUserTeam(email: $e) { id } }', { e: bob.email });
  await bob.page.reload();
  await acceptInvitation(bob.page, team);
  await expect.poll(() => spaceNames(bob.page)).not.toContain('Shared');

  // Spaces Bob was added to but never placed: his first drag puts them where he saw them, for
  // him alone, and the order holds after a reload.
  const { getUser: bobUser } = await gql<{ getUser: { id: string } }>(bob, '{ getUser { id } }');
  for (const name of ['One', 'Two', 'Three']) {
    await gql(ann, 'mutation($n: String!, $u: [ID!]) { setProject(name: $n, users: $u) { id } }', { n: name, u: [bobUser.id] });
  }
  const joined = async (page: Page) => (await spaceNames(page)).filter((n) => ['One', 'Two', 'Three'].includes(n));
  await bob.page.reload();
  await expect.poll(() => joined(bob.page)).toEqual(['One', 'Two', 'Three']);
  await dragSpace(bob.page, 'Three', 'Two');
  await expect.poll(() => joined(bob.page)).toEqual(['One', 'Three', 'Two']);
  await bob.page.waitForTimeout(300);
  await bob.page.reload();
  await expect.poll(() => joined(bob.page)).toEqual(['One', 'Three', 'Two']);
  await ann.page.reload();
  await expect.poll(() => joined(ann.page)).toEqual(['One', 'Two', 'Three']);

  // Ann adds Bob in the space's settings; Bob's sidebar shows the space without a reload.
  const addBob = async (add: boolean) => {
    await spaceRow(ann.page, 'Shared').hover();
    await spaceRow(ann.page, 'Shared').getByRole('button', { name: 'Space menu Shared' }).click();
    await ann.page.getByRole('menuitem', { name: 'Edit Space' }).click();
    const dialog = ann.page.getByTestId('space-dialog');
    if (add) {
      await dialog.getByRole('button', { name: 'Add member' }).click();
      await ann.page.getByRole('menuitem', { name: 'Bob Ray' }).click();
    } else {
      await dialog.getByRole('button', { name: 'Remove Bob Ray' }).click();
    }
    await dialog.getByRole('button', { name: 'Save changes' }).click();
    await expect(dialog).toBeHidden();
  };
  await addBob(true);
  await expect(spaceRow(bob.page, 'Shared')).toBeVisible();

  await spaceRow(bob.page, 'Shared').getByRole('button', { name: 'Shared', exact: true }).click();
  await expect(bob.page).toHaveURL(new RegExp(`/${shared}$`));
  await addBob(false);
  await expect(bob.page).not.toHaveURL(new RegExp(`/${shared}`));
  await expect(spaceRow(bob.page, 'Shared')).toHaveCount(0);

  await ann.context.close();
  await bob.context.close();
});

test('hover previews wait for the pointer to rest, and dragged widths are kept within bounds', async ({ browser }) => {
  const ann = await signUp(browser, 'Ann Lee');
  const { page } = ann;
  // The page's timers run on a clock the test moves by hand, so "how long the pointer rested" is exact.
  await page.clock.install();
  await page.reload();
  const panel = page.getByTestId('side-panel');
  await expect(panel).toHaveAttribute('data-section', 'overview');

  // Every section the panel ever shows is written down, so a preview that flashed by is seen too.
  await panel.evaluate((node) => {
    const seen: string[] = [];
    (window as unknown as { seenSections: string[] }).seenSections = seen;
    new MutationObserver(() => seen.push(node.getAttribute('data-section') ?? '')).observe(node, { attributeFilter: ['data-section'] });
  });
  const seen = () => page.evaluate(() => (window as unknown as { seenSections: string[] }).seenSections);
  await page.clock.pauseAt(Date.now() + 2_000);

  // A brush across the rail opens nothing: each icon restarts the wait; resting 150 ms opens.
  const rail = (key: string) => page.locator(`.qv-rail [data-section="${key}"]`);
  await rail('tasks').hover();
  await page.clock.runFor(100);
  await rail('docs').hover();
  await page.clock.runFor(100);
  await rail('files').hover();
  await page.clock.runFor(149);
  await page.clock.runFor(1);
  await expect(panel).toHaveAttribute('data-section', 'files');
  await expect(panel.getByText('Preview')).toBeVisible();
  expect(await seen()).toEqual(['files']);
  // Once a preview is open the next icon shows without waiting: the clock does not move here.
  await rail('chats').hover();
  await expect(panel).toHaveAttribute('data-section', 'chats');
  await page.mouse.move(900, 500);
  await expect(panel).toHaveAttribute('data-section', 'overview');
  await expect(panel.getByText('Preview')).toHaveCount(0);
  expect(await seen()).toEqual(['files', 'chats', 'overview']);
  await page.clock.resume();

  // The panel's width follows the handle, clamped, and survives a reload.
  const handle = page.getByTestId('panel-resize');
  const box = (await handle.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + 200);
  await page.mouse.down();
  await page.mouse.move(box.x + 600, box.y + 200, { steps: 5 });
  await page.mouse.up();
  await expect.poll(async () => (await panel.boundingBox())?.width).toBe(400);
  expect(await page.evaluate(() => localStorage.getItem('sidebar-width'))).toBe('400');

  // A blank stored drawer width reads as the default, not as nothing.
  await page.evaluate(() => localStorage.setItem('slidebar-width', ''));
  await page.reload();
  await expect.poll(async () => (await panel.boundingBox())?.width).toBe(400);
  const drawer = page.getByTestId('slidebar');
  const drawerWidth = async () => Math.round((await drawer.boundingBox())?.width ?? 0);
  await page.getByTestId('agenda-toggle').click();
  await expect.poll(drawerWidth).toBe(440);

  // The drawer's left edge drags its width, held between 350 and 600, and the page keeps it.
  const dragDrawerTo = async (x: number) => {
    const edge = (await page.getByTestId('slidebar-resize').boundingBox())!;
    await page.mouse.move(edge.x + edge.width / 2, edge.y + 200);
    await page.mouse.down();
    await page.mouse.move(x, edge.y + 200, { steps: 5 });
    await page.mouse.up();
  };
  const right = (await drawer.boundingBox())!;
  await dragDrawerTo(right.x + right.width - 500);
  await expect.poll(drawerWidth).toBe(500);
  await dragDrawerTo(5);
  await expect.poll(drawerWidth).toBe(600);
  expect(await page.evaluate(() => localStorage.getItem('slidebar-width'))).toBe('600');
  await page.reload();
  await page.getByTestId('agenda-toggle').click();
  await expect.poll(drawerWidth).toBe(600);
  await dragDrawerTo(1395);
  await expect.poll(drawerWidth).toBe(350);
  expect(await page.evaluate(() => localStorage.getItem('slidebar-width'))).toBe('350');

  // The panel is held at its narrowest too; a blank stored panel width gives its default.
  const panelEdge = (await handle.boundingBox())!;
  await page.mouse.move(panelEdge.x + panelEdge.width / 2, panelEdge.y + 200);
  await page.mouse.down();
  await page.mouse.move(10, panelEdge.y + 200, { steps: 5 });
  await page.mouse.up();
  await expect.poll(async () => (await panel.boundingBox())?.width).toBe(220);
  expect(await page.evaluate(() => localStorage.getItem('sidebar-width'))).toBe('220');
  await page.evaluate(() => localStorage.setItem('sidebar-width', '  '));
  await page.reload();
  await expect.poll(async () => (await panel.boundingBox())?.width).toBe(260);
  await ann.context.close();
});

test('logout says so when the server cannot be reached, and once the session ends nothing of the user stays behind', async ({ browser }) => {
  const ann = await signUp(browser, 'Ann Lee');
  const { page } = ann;
  await createSpace(page, 'Secret plans');
  // What an installed client would have persisted, and a service worker cached, for this user.
  await page.evaluate(() => localStorage.setItem('apollo-cache-persist', JSON.stringify({ 'Project:1': { name: 'Secret plans' } })));
  const persisted = () => page.evaluate(() => localStorage.getItem('apollo-cache-persist'));
  await page.evaluate(async () => (await caches.open('qv-images')).put('/probe', new Response('x')));
  const cacheNames = () => page.evaluate(() => caches.keys());
  const logout = async () => {
    await page.getByTestId('user-menu').click();
    await page.getByRole('menuitem', { name: 'Logout' }).click();
  };

  // The server is out of reach: the user is told, and stays signed in with everything in place.
  await page.route(`${BUILT_API}/**`, (route) =>
    (route.request().postDataJSON() as { operationName?: string } | null)?.operationName === 'Logout' ? route.abort() : route.fallback(),
  );
  await logout();
  await expect(page.getByText('You are still signed in: the server could not be reached. Try again.').first()).toBeVisible();
  await expect(page).toHaveURL(/\/[0-9a-f]{24}$/);
  await expect(spaceRow(page, 'Secret plans')).toBeVisible();
  expect(await persisted()).toContain('Secret plans');
  expect(await cacheNames()).toContain('qv-images');

  // Reachable again: the session ends on the server, the stored copies go, and the page leaves.
  await page.unroute(`${BUILT_API}/**`);
  await logout();
  await expect(page).toHaveURL(/\/signin$/);
  expect(await persisted()).toBeNull();
  expect(await cacheNames()).not.toContain('qv-images');
  await page.goto(`${webUrl()}/overview`);
  await expect(page).toHaveURL(/\/signin$/);
  await ann.context.close();
});

test('the error and calendar parameters report once, as text, and only the server saying so counts as synced', async ({ browser }) => {
  const ann = await signUp(browser, 'Ann Lee');
  const { page } = ann;
  const toasts = page.getByRole('region', { name: /Notifications/ });

  // Somebody else's markup in the address is shown as the text it is, and never runs.
  const payload = '<img src=x onerror="window.hacked=1"><b>bold</b>';
  await page.goto(`${webUrl()}/overview?error=${encodeURIComponent(payload)}`);
  await expect(toasts.getByText(payload).first()).toBeVisible();
  await expect(page).toHaveURL(/\/overview$/);
  expect(await toasts.locator('img, b').count()).toBe(0);
  expect(await page.evaluate(() => (window as unknown as { hacked?: number }).hacked)).toBeUndefined();

  // A code the client knows reads as its catalogue text.
  await page.goto(`${webUrl()}/overview?error=session_expired`);
  await expect(toasts.getByText('Your session has expired. Sign in again.').first()).toBeVisible();
  await expect(toasts.getByText('session_expired')).toHaveCount(0);

  // A calendar the server did not connect is not reported as synced; the agenda opens either way.
  await page.goto(`${webUrl()}/overview?calendar=failed`);
  await expect(toasts.getByText('The calendar was not synced.').first()).toBeVisible();
  await expect(toasts.getByText(/synced with success/)).toHaveCount(0);
  await expect(page).toHaveURL(/\/overview$/);
  await expect.poll(async () => Math.round((await page.getByTestId('slidebar').boundingBox())?.width ?? 0)).toBe(440);
  await ann.context.close();
});

test('a fresh account sees no error on the dashboard: every start-up answer is data or a quiet not-yet', async ({ browser }) => {
  const ann = await signUp(browser, 'Fay Ng');
  const { page, context } = ann;
  // Toasts leave after a few seconds: every error toast is noted as it appears.
  await context.addInitScript(() => {
    const seen: string[] = [];
    (window as unknown as { errorToasts: string[] }).errorToasts = seen;
    new MutationObserver(() => {
      document.querySelectorAll('.tsl-toast--error:not([data-noted])').forEach((toast) => {
        toast.setAttribute('data-noted', '');
        seen.push(toast.textContent ?? '');
      });
    }).observe(document, { childList: true, subtree: true });
  });
  const loud: string[] = [];
  page.on('response', async (response) => {
    if (response.request().method() !== 'POST' || !response.url().startsWith(BUILT_API)) return;
    const body = (await response.json().catch(() => null)) as { errors?: { message: string; extensions?: { code?: string } }[] } | null;
    for (const error of body?.errors ?? []) {
      // Features still being built answer with this code, which the client keeps quiet.
      if (error.extensions?.code !== 'NOT_IMPLEMENTED') loud.push(`${response.request().postDataJSON()?.operationName}: ${error.message}`);
    }
  });

  await page.goto(`${webUrl()}/overview`);
  await expect(page.getByTestId('team-name')).toBeVisible();
  await page.waitForLoadState('networkidle');
  const firstSpace = page.getByTestId('sidebar-space').first();
  await firstSpace.getByTestId('space-name').click();
  await page.getByRole('button', { name: 'Tasks', exact: true }).click();
  await expect(page).toHaveURL(/\/[0-9a-f]{24}\/tasks$/);
  await page.waitForLoadState('networkidle');
  await page.reload();
  await expect(page.getByTestId('team-name')).toBeVisible();
  await page.waitForLoadState('networkidle');

  expect(loud).toEqual([]);
  expect(await page.evaluate(() => (window as unknown as { errorToasts: string[] }).errorToasts)).toEqual([]);
  await context.close();
});
