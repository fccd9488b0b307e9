import { expect, test, type Browser, type BrowserContext, type Locator, type Page } from '@playwright/test';
import { inviteIntoTeam } from '../support/dashboard';
import { reachRealApi } from '../support/real-api';
import { registerThroughPages } from '../support/sign-up';

const webUrl = () => process.env.QV_WEB_URL!;
const apiUrl = () => process.env.QV_API_URL!;

interface Person {
  context: BrowserContext;
  page: Page;
  email: string;
  id: string;
}

async function gql<T>(person: Pick<Person, 'context'>, query: string, variables: Record<string, unknown> = {}): Promise<T> {
  const response = await person.context.request.post(`${apiUrl()}/`, { data: { query, variables } });
  const body = (await response.json()) as { data: T; errors?: { message: string }[] };
  expect(body.errors ?? []).toEqual([]);
  return body.data;
}

async function signUp(browser: Browser, name: string): Promise<Person> {
  const context = await browser.newContext({ viewport: { width: 1500, height: 950 } });
  await reachRealApi(context);
  const page = await context.newPage();
  const email = await registerThroughPages(page, webUrl(), name);
  const { getUser } = await gql<{ getUser: { id: string } }>({ context }, '{ getUser { id } }');
  return { context, page, email, id: getUser.id };
}

const column = (page: Page, name: string): Locator =>
  page.getByTestId('task-column').filter({ has: page.getByTestId('task-column-name').getByText(name, { exact: true }) });
// The inner locator of `has` is matched inside each card, so it must start from the page.
const card = (scope: Page | Locator, name: string): Locator => {
  const page = 'page' in scope && typeof scope.page === 'function' ? (scope as Locator).page() : (scope as Page);
  return scope.getByTestId('task-card').filter({ has: page.getByTestId('task-card-name').getByText(name, { exact: true }) });
};
const cardIds = (scope: Locator) => scope.getByTestId('task-card').evaluateAll((els) => els.map((e) => e.getAttribute('data-task-id')));

async function quickAdd(page: Page, columnName: string, names: string[]): Promise<void> {
  await column(page, columnName).getByTestId('column-quick-add').click();
  const input = column(page, columnName).getByPlaceholder('Task name...');
  for (const name of names) {
    await input.fill(name);
    await input.press('Enter');
    // The card shows before the server has answered.
    await expect(card(column(page, columnName), name)).toBeVisible({ timeout: 1500 });
  }
  await input.press('Escape');
}

async function drag(page: Page, from: Locator, to: Locator, below = false): Promise<void> {
  const a = (await from.boundingBox())!;
  const b = (await to.boundingBox())!;
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 + 10, a.y + a.height / 2 + 10, { steps: 4 });
  await page.mouse.move(b.x + b.width / 2, below ? b.y + b.height - 4 : b.y + 8, { steps: 15 });
  await page.mouse.up();
}

test.describe.configure({ mode: 'serial' });

let ann: Person;
let bob: Person;
let spaceId: string;
let otherSpaceId: string;

test.beforeAll(async ({ browser }) => {
  ann = await signUp(browser, 'Ann Lee');
  bob = await signUp(browser, 'Bob Ray');
  // Every new account starts with a team of the same default name; Bob must pick Ann's.
  await inviteIntoTeam(ann, bob, 'Tasks crew');
  const made = await gql<{ setProject: { id: string } }>(ann, 'mutation($u: [ID!]) { setProject(name: "Board", users: $u) { id } }', { u: [ann.id, bob.id] });
  spaceId = made.setProject.id;
  const other = await gql<{ setProject: { id: string } }>(ann, 'mutation { setProject(name: "Other") { id } }');
  otherSpaceId = other.setProject.id;
});

test.afterAll(async () => {
  await ann?.context.close();
  await bob?.context.close();
});

test('quick-added cards appear at once, keep their ids, reach the teammate live, and a drag persists', async () => {
  const errors: string[] = [];
  ann.page.on('pageerror', (e) => errors.push(e.message));
  await ann.page.goto(`${webUrl()}/${spaceId}/tasks`);
  await bob.page.goto(`${webUrl()}/${spaceId}/tasks`);
  await expect(column(ann.page, 'Backlog')).toBeVisible();
  await expect(column(bob.page, 'Backlog')).toBeVisible();

  await quickAdd(ann.page, 'Backlog', ['Write plan', 'Ship it']);
  // A quick-added task goes first in its column.
  await expect(column(ann.page, 'Backlog').getByTestId('task-card-name')).toHaveText(['Ship it', 'Write plan']);
  const ids = await cardIds(column(ann.page, 'Backlog'));
  expect(ids.every((id) => id && id.length > 10)).toBe(true);

  // Bob sees them without reloading.
  await expect(column(bob.page, 'Backlog').getByTestId('task-card-name')).toHaveText(['Ship it', 'Write plan']);

  await ann.page.waitForTimeout(500);
  await ann.page.reload();
  await expect(column(ann.page, 'Backlog').getByTestId('task-card-name')).toHaveText(['Ship it', 'Write plan']);
  expect(await cardIds(column(ann.page, 'Backlog'))).toEqual(ids);

  // Ann drags "Write plan" into In Progress; Bob's board follows, and it is stored.
  await drag(ann.page, card(ann.page, 'Write plan'), column(ann.page, 'In Progress').getByTestId('task-column-drop'));
  await expect(card(column(ann.page, 'In Progress'), 'Write plan')).toBeVisible();
  await expect(card(column(bob.page, 'In Progress'), 'Write plan')).toBeVisible();
  await expect(card(column(bob.page, 'Backlog'), 'Write plan')).toHaveCount(0);

  // A second card dropped above it in the same column orders before it on both boards.
  await drag(ann.page, card(ann.page, 'Ship it'), card(column(ann.page, 'In Progress'), 'Write plan'));
  await expect(column(ann.page, 'In Progress').getByTestId('task-card-name')).toHaveText(['Ship it', 'Write plan']);
  await expect(column(bob.page, 'In Progress').getByTestId('task-card-name')).toHaveText(['Ship it', 'Write plan']);
  await ann.page.waitForTimeout(500);
  await ann.page.reload();
  await expect(column(ann.page, 'In Progress').getByTestId('task-card-name')).toHaveText(['Ship it', 'Write plan']);
  expect(errors).toEqual([]);
});

test('due-date and assignee groupings, and filters kept per space', async () => {
  const { page } = ann;
  // Columns load once they come near the screen, and a drag needs both ends on it: all five
  // due-date columns must fit beside the sidebar.
  await page.setViewportSize({ width: 1920, height: 950 });
  await page.goto(`${webUrl()}/${spaceId}/tasks`);
  await page.getByTestId('tasks-display').click();
  await page.getByTestId('group-duedate').click();
  await expect(column(page, 'No Due Date')).toBeVisible();
  await expect(card(column(page, 'No Due Date'), 'Write plan')).toBeVisible();
  // A drop into Today sets today's date.
  await drag(page, card(page, 'Write plan'), column(page, 'Today').getByTestId('task-column-drop'));
  await expect(card(column(page, 'Today'), 'Write plan')).toBeVisible();

  await page.getByTestId('tasks-display').click();
  await page.getByTestId('group-assignee').click();
  // Quick add assigned the author.
  await expect(card(column(page, 'Ann'), 'Ship it')).toBeVisible();

  // A filter chosen in this space survives a reload and does not leak into another space.
  await page.getByTestId('tasks-display').click();
  await page.getByTestId('filter-urgent').click();
  await expect(page.getByTestId('filter-chip')).toBeVisible();
  await page.reload();
  await expect(page.getByTestId('filter-chip')).toBeVisible();
  await expect(page.getByTestId('display-filter-name')).toHaveText('Priority Urgent');
  await page.goto(`${webUrl()}/${otherSpaceId}/tasks`);
  await expect(page.getByTestId('display-filter-name')).toHaveText('All Tasks');
  await page.goto(`${webUrl()}/${spaceId}/tasks`);
  await expect(page.getByTestId('display-filter-name')).toHaveText('Priority Urgent');
  await page.getByTestId('tasks-display').click();
  await page.getByTestId('display-reset').click();
  await expect(column(page, 'Backlog')).toBeVisible();
});

test('bulk edit in the list view changes every selected task and says so', async () => {
  const { page } = ann;
  await page.goto(`${webUrl()}/${spaceId}/tasks`);
  await page.getByTestId('tasks-display').click();
  await page.getByTestId('display-view-list').click();
  const rows = page.getByTestId('task-row');
  await expect(rows).toHaveCount(2);
  await rows.nth(0).getByTestId('task-row-select').check();
  await rows.nth(1).getByTestId('task-row-select').check();
  await expect(page.getByTestId('bulk-count')).toHaveText('2');
  await page.getByTestId('bulk-priority').click();
  await page.getByRole('menuitemradio', { name: 'Urgent' }).click();
  // The toast's title; its screen-reader announcement repeats the text in a live region.
  await expect(page.getByText('2 Tasks', { exact: true })).toBeVisible();
  await expect(page.getByTestId('bulk-bar')).toHaveCount(0);
  await expect
    .poll(async () => {
      const data = await gql<{ getTasksNew: { priority: number }[] }>(ann, 'query($p: ID) { getTasksNew(project: $p) { priority } }', { p: spaceId });
      return data.getTasksNew.map((t) => t.priority);
    })
    .toEqual([3, 3]);
  await page.getByTestId('tasks-display').click();
  await page.getByTestId('display-view-board').click();
});

test('a repeating task completed once makes exactly one next occurrence', async () => {
  const { page } = ann;
  await page.goto(`${webUrl()}/${spaceId}/tasks`);
  await quickAdd(page, 'Backlog', ['Water plants']);
  await card(page, 'Water plants').click();
  const dialog = page.getByTestId('task-dialog');
  await expect(dialog).toBeVisible();
  await dialog.getByTestId('set-recurring').click();
  await dialog.getByTestId('repeat-mode').click();
  await page.getByRole('menuitemradio', { name: 'Repeat every...' }).click();
  await dialog.getByTestId('repeat-save').click();
  await expect(dialog.getByTestId('set-recurring')).toHaveText('Every 1 days');
  await dialog.getByTestId('task-dialog-close').click();
  await card(page, 'Water plants').getByTestId('task-complete').click();
  await expect(card(column(page, 'Completed'), 'Water plants')).toBeVisible();
  await expect
    .poll(async () => {
      const data = await gql<{ getTasksNew: { name: string; stateProject: { value: string } }[] }>(
        ann,
        'query($p: ID) { getTasksNew(project: $p) { name stateProject { value } } }',
        { p: spaceId },
      );
      return data.getTasksNew.filter((t) => t.name === 'Water plants').map((t) => t.stateProject.value).sort();
    })
    .toEqual(['Backlog', 'Completed']);
  // Not twice.
  await page.waitForTimeout(500);
  const again = await gql<{ getTasksNew: { name: string }[] }>(ann, 'query($p: ID) { getTasksNew(project: $p) { name } }', { p: spaceId });
  expect(again.getTasksNew.filter((t) => t.name === 'Water plants')).toHaveLength(2);
});

test('the sidebar timer survives a page change and a reload, and stopping adds to the task\'s tracked total', async () => {
  const { page } = ann;
  const tracked = async (id: string) =>
    (await gql<{ getTask: { totalTrackedTime: number | null; trackingTimes: { duration: number }[] } }>(
      ann,
      'query($id: ID!) { getTask(id: $id) { totalTrackedTime trackingTimes { duration } } }',
      { id },
    )).getTask;
  // A task of its own, so that this test runs alone too (-g timer).
  const { getStatesProject } = await gql<{ getStatesProject: { id: string; value: string }[] }>(ann, 'query($p: ID) { getStatesProject(project: $p) { id value } }', { p: spaceId });
  const backlog = getStatesProject.find((s) => s.value === 'Backlog')!.id;
  const made = await gql<{ setTask: { id: string } }>(ann, 'mutation($p: ID, $s: ID) { setTask(name: "Time me", project: $p, stateProject: $s) { id } }', { p: spaceId, s: backlog });
  const taskId = made.setTask.id;
  const before = await tracked(taskId);
  await page.goto(`${webUrl()}/${spaceId}/tasks`);
  await card(page, 'Time me').click();
  const dialog = page.getByTestId('task-dialog');
  await expect(dialog).toHaveAttribute('data-task-id', taskId);
  await dialog.getByTestId('timer-start').click();
  await expect(dialog.getByTestId('timer-running-time')).toBeVisible();
  await dialog.getByTestId('task-dialog-close').click();

  // The widget sits in the sidebar and follows the user to other pages.
  const widget = page.getByTestId('side-panel').getByTestId('timer-widget');
  await expect(widget.getByTestId('timer-widget-task')).toHaveText('Time me');
  await page.goto(`${webUrl()}/overview`);
  await expect(widget.getByTestId('timer-widget-task')).toHaveText('Time me');
  await page.waitForTimeout(1200);
  await page.reload();
  await expect(widget.getByTestId('timer-widget-task')).toHaveText('Time me');
  await expect.poll(async () => (await widget.getByTestId('timer-widget-time').textContent()) ?? '').not.toBe('00:00');

  // Its task name opens the task.
  await widget.getByTestId('timer-widget-task').click();
  await expect(page.getByTestId('task-dialog')).toHaveAttribute('data-task-id', taskId);
  await page.getByTestId('task-dialog-close').click();

  await widget.getByTestId('timer-stop-save').click();
  await expect(page.getByTestId('timer-widget')).toHaveCount(0);
  await expect
    .poll(async () => {
      const after = await tracked(taskId);
      return { entries: after.trackingTimes.length - before.trackingTimes.length, grew: (after.totalTrackedTime ?? 0) > (before.totalTrackedTime ?? 0) };
    })
    .toEqual({ entries: 1, grew: true });

  // The task's dialog lists the new entry under its total.
  await page.goto(`${webUrl()}/${spaceId}/tasks`);
  await card(page, 'Time me').click();
  await expect(page.getByTestId('task-dialog').getByTestId('time-entry')).toHaveCount(before.trackingTimes.length + 1);
  await expect(page.getByTestId('task-dialog').getByTestId('time-total')).toBeVisible();
  await page.getByTestId('task-dialog-close').click();
});
