import { expect, test, type Browser, type BrowserContext, type Page } from '@playwright/test';
import { inviteIntoTeam } from '../support/dashboard';
import { reachRealApi } from '../support/real-api';
import { registerThroughPages } from '../support/sign-up';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

const webUrl = () => process.env.QV_WEB_URL!;
const apiUrl = () => process.env.QV_API_URL!;

interface Person {
  context: BrowserContext;
  page: Page;
  email: string;
  id: string;
}

interface Answer<T> {
  data: T;
  errors?: { message: string }[];
}

async function post<T>(person: Pick<Person, 'context'>, query: string, variables: Record<string, unknown> = {}): Promise<Answer<T>> {
  const response = await person.context.request.post(`${apiUrl()}/`, { data: { query, variables } });
  return (await response.json()) as Answer<T>;
}

async function gql<T>(person: Pick<Person, 'context'>, query: string, variables: Record<string, unknown> = {}): Promise<T> {
  const body = await post<T>(person, query, variables);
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

const chatOf = (page: Page) => page.getByTestId('task-dialog').getByTestId('task-chat');
const bodiesOf = (page: Page) => chatOf(page).getByTestId('message-list').getByTestId('message-body');
const rowOf = (page: Page, text: string) =>
  chatOf(page).getByTestId('message-row').filter({ has: page.getByTestId('message-body').getByText(text, { exact: true }) });

async function write(page: Page, text: string): Promise<void> {
  const input = chatOf(page).getByTestId('chat-input');
  await input.fill(text);
  await input.press('Enter');
}

test.describe.configure({ mode: 'serial' });

let ann: Person;
let bob: Person;
let carl: Person;
let spaceId: string;
let taskId: string;

test.beforeAll(async ({ browser }) => {
  ann = await signUp(browser, 'Ann Lee');
  bob = await signUp(browser, 'Bob Ray');
  carl = await signUp(browser, 'Carl Fox');
  // Team invitations and spaces are other screens; the operations are the same.
  await inviteIntoTeam(ann, bob, 'Chat crew');
  const made = await gql<{ setProject: { id: string } }>(ann, 'mutation($u: [ID!]) { setProject(name: "Launch", users: $u) { id } }', { u: [ann.id, bob.id] });
  spaceId = made.setProject.id;
  const { getStatesProject } = await gql<{ getStatesProject: { id: string; value: string }[] }>(ann, 'query($p: ID) { getStatesProject(project: $p) { id value } }', { p: spaceId });
  const task = await gql<{ setTask: { id: string } }>(ann, 'mutation($p: ID, $s: ID) { setTask(name: "Fix the login", project: $p, stateProject: $s) { id } }', {
    p: spaceId,
    s: getStatesProject[0].id,
  });
  taskId = task.setTask.id;
});

test.afterAll(async () => {
  await ann?.context.close();
  await bob?.context.close();
  await carl?.context.close();
});

test("two people talk in a task's chat live, and the conversation survives a reload", async () => {
  const errors: string[] = [];
  ann.page.on('pageerror', (e) => errors.push(e.message));
  bob.page.on('pageerror', (e) => errors.push(e.message));
  for (const person of [ann, bob]) {
    await person.page.goto(`${webUrl()}/${spaceId}/tasks?t=${taskId}`);
    // The first page of a fresh session loads the whole client; the machine may be busy.
    await expect(chatOf(person.page)).toBeVisible({ timeout: 20_000 });
    await expect(chatOf(person.page).getByTestId('message-list')).toBeVisible();
  }

  await write(ann.page, 'Is the login fixed?');
  // Shown before the server has answered.
  await expect(rowOf(ann.page, 'Is the login fixed?')).toBeVisible({ timeout: 1500 });
  await expect(chatOf(ann.page).getByTestId('chat-input')).toHaveValue('');
  // Bob sees it without reloading, and answers.
  await expect(rowOf(bob.page, 'Is the login fixed?')).toBeVisible();
  await expect(rowOf(bob.page, 'Is the login fixed?').getByTestId('message-author')).toHaveText('Ann Lee');
  await write(bob.page, 'Yes, deployed this morning');
  await expect(rowOf(ann.page, 'Yes, deployed this morning')).toBeVisible();

  // A reaction reaches the other side too.
  await rowOf(bob.page, 'Is the login fixed?').hover();
  await rowOf(bob.page, 'Is the login fixed?').getByTestId('quick-reaction').first().click();
  await expect(rowOf(ann.page, 'Is the login fixed?').getByTestId('reaction-chip')).toHaveText('👍 1');

  // Both survive a reload, in order, with the same ids.
  const stored = await gql<{ getMessages: { id: string; body: string; author: { id: string } }[] }>(
    ann,
    'query($t: ID) { getMessages(task: $t) { id body author { id } } }',
    { t: taskId },
  );
  expect(stored.getMessages.map((m) => m.author.id)).toEqual([bob.id, ann.id]);
  const ids = await chatOf(ann.page).getByTestId('message-row').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-message-id')));
  expect(ids).toEqual(stored.getMessages.map((m) => m.id).reverse());
  for (const person of [ann, bob]) {
    await person.page.goto(`${webUrl()}/${spaceId}/tasks?t=${taskId}`);
    await expect(chatOf(person.page)).toBeVisible({ timeout: 20_000 });
    await expect(bodiesOf(person.page)).toHaveText(['Is the login fixed?', 'Yes, deployed this morning']);
  }
  await expect(rowOf(ann.page, 'Is the login fixed?').getByTestId('reaction-chip')).toHaveText('👍 1');
  expect(errors).toEqual([]);
});

test('a thread reply and an edit reach the other person', async () => {
  for (const person of [ann, bob]) {
    await person.page.goto(`${webUrl()}/${spaceId}/tasks?t=${taskId}`);
    // Bob must have the conversation before Ann answers, or the reply lands in his first load
    // rather than reaching him live.
    await expect(bodiesOf(person.page)).toHaveText(['Is the login fixed?', 'Yes, deployed this morning'], { timeout: 20_000 });
  }
  await rowOf(ann.page, 'Yes, deployed this morning').hover();
  await rowOf(ann.page, 'Yes, deployed this morning').getByTestId('message-reply').click();
  const thread = ann.page.getByTestId('task-dialog').getByTestId('thread-view');
  await thread.getByTestId('chat-input').fill('Thanks, closing it');
  await thread.getByTestId('chat-input').press('Enter');
  await expect(thread.getByTestId('message-body')).toHaveText(['Yes, deployed this morning', 'Thanks, closing it']);
  // Bob's main list shows the thread's count, not the reply itself.
  await expect(rowOf(bob.page, 'Yes, deployed this morning').getByTestId('thread-hint')).toContainText('1 reply');
  await expect(bodiesOf(bob.page)).toHaveText(['Is the login fixed?', 'Yes, deployed this morning']);

  await thread.getByTestId('thread-back').click();
  await rowOf(ann.page, 'Is the login fixed?').hover();
  await rowOf(ann.page, 'Is the login fixed?').getByTestId('message-edit').click();
  const input = chatOf(ann.page).getByTestId('chat-input');
  await expect(input).toHaveValue('Is the login fixed?');
  await input.fill('Is the login fixed on mobile?');
  await input.press('Enter');
  await expect(rowOf(bob.page, 'Is the login fixed on mobile?')).toBeVisible();
});

test('a mention and a picture reach the other person live, and the picture opens in the gallery', async () => {
  const errors: string[] = [];
  ann.page.on('pageerror', (e) => errors.push(e.message));
  bob.page.on('pageerror', (e) => errors.push(e.message));
  for (const person of [ann, bob]) {
    await person.page.goto(`${webUrl()}/${spaceId}/tasks?t=${taskId}`);
    await expect(chatOf(person.page).getByTestId('message-list')).toBeVisible({ timeout: 20_000 });
  }
  const input = chatOf(ann.page).getByTestId('chat-input');
  await input.click();
  await input.pressSequentially('@Bo');
  await chatOf(ann.page).getByTestId('mention-option').filter({ hasText: 'Bob Ray' }).click();
  await input.pressSequentially('please check the chart');
  await expect(input).toHaveValue('@Bob Ray please check the chart');
  await input.press('Enter');

  const mentionRow = (page: Page) => chatOf(page).getByTestId('message-row').filter({ has: page.getByTestId('mention') });
  await expect(mentionRow(bob.page).getByTestId('mention')).toHaveText('@Bob Ray');
  await expect(mentionRow(bob.page).getByTestId('message-body')).toHaveText('@Bob Ray please check the chart');
  const stored = await gql<{ getMessages: { entities: { type: string; idMention: string; label: string; start: number; end: number }[] }[] }>(
    ann,
    'query($t: ID) { getMessages(task: $t) { entities { type idMention label start end } } }',
    { t: taskId },
  );
  expect(stored.getMessages[0].entities).toEqual([{ type: 'user', idMention: bob.id, label: 'Bob Ray', start: 0, end: 9 }]);

  await chatOf(ann.page).getByTestId('chat-file-input').setInputFiles({ name: 'chart.png', mimeType: 'image/png', buffer: PNG });
  const tile = chatOf(bob.page).getByTestId('message-file');
  await expect(tile).toBeVisible({ timeout: 20_000 });
  await expect(tile.locator('img')).toHaveAttribute('alt', 'chart.png');

  await tile.click();
  const gallery = bob.page.getByTestId('gallery');
  await expect(gallery).toBeVisible();
  await expect(gallery.getByTestId('gallery-name')).toHaveText('chart.png');
  await expect(gallery.getByTestId('gallery-picture')).toBeVisible();
  const downloaded = bob.page.waitForEvent('download');
  await gallery.getByTestId('gallery-download').click();
  expect((await downloaded).suggestedFilename()).toBe('chart.png');
  // The keyboard closes it, and the task's dialog is still there underneath.
  await bob.page.keyboard.press('Escape');
  await expect(gallery).toBeHidden();
  await expect(chatOf(bob.page)).toBeVisible();
  expect(errors).toEqual([]);
});

test("someone of another team can neither read nor write the task's chat", async () => {
  const read = await post<{ getMessages: unknown }>(carl, 'query($t: ID) { getMessages(task: $t) { id body } }', { t: taskId });
  expect(read.errors?.[0]?.message).toBe('Chat not found');
  expect(JSON.stringify(read.data ?? {})).not.toContain('login');
  const written = await post(carl, 'mutation($t: ID) { setMessage(task: $t, body: "let me in") { id } }', { t: taskId });
  expect(written.errors?.[0]?.message).toBe('Chat not found');
  const viewed = await post(carl, 'mutation($t: ID) { lastViewed(task: $t) }', { t: taskId });
  expect(viewed.errors?.[0]?.message).toBe('Chat not found');
  const stored = await gql<{ getMessages: { body: string }[] }>(ann, 'query($t: ID) { getMessages(task: $t) { body } }', { t: taskId });
  expect(stored.getMessages.some((m) => m.body.includes('let me in'))).toBe(false);
});
