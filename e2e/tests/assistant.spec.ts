// The assistant in a shared document, through the real workspace server and collaboration
// service: Ann asks about a paragraph from the slash menu, reads the answer while it arrives,
// replaces the paragraph with it, and Bob sees the change in his own editor.
import { expect, test, type Browser, type BrowserContext, type Page } from '@playwright/test';
import { WebSocket as NodeWebSocket } from 'ws';
import { BUILT_API, isDroppedRequest, reachRealStorage } from '../support/real-api';
import { sqlite as sql } from '../support/run-data';
import { registerThroughPages, signInAgain } from '../support/sign-up';

const webUrl = () => process.env.QV_WEB_URL!;
const apiUrl = () => process.env.QV_API_URL!;
const collabUrl = () => process.env.QV_COLLAB_URL!;
const BUILT_COLLAB = 'ws://localhost:4001';

const PARAGRAPH =
  'The launch moves to May. Marketing needs the new date for the launch campaign. Lunch was good. The launch date depends on the May security review.';
const SUMMARY = 'The launch moves to May. The launch date depends on the May security review.';

/** Relays the page's collaboration socket to this run's service. */
async function reachCollab(context: BrowserContext): Promise<void> {
  await context.routeWebSocket(`${BUILT_COLLAB}/**`, (ws) => {
    const upstream = new NodeWebSocket(ws.url().replace(BUILT_COLLAB, collabUrl()));
    const early: (string | Buffer)[] = [];
    upstream.on('open', () => {
      for (const m of early.splice(0)) upstream.send(m);
    });
    upstream.on('message', (data: Buffer) => ws.send(data));
    upstream.on('unexpected-response', () => void ws.close({ code: 1011, reason: 'refused' }));
    upstream.on('error', () => undefined);
    upstream.on('close', () => void ws.close());
    ws.onMessage((m) => {
      if (upstream.readyState === NodeWebSocket.OPEN) upstream.send(m);
      else early.push(m);
    });
    ws.onClose(() => upstream.terminate());
  });
}

/** Carries API requests to the real server; the assistant's answers wait for `release` when set. */
async function reachApi(context: BrowserContext, gate: { release: Promise<void> | null }): Promise<void> {
  await context.route(`${BUILT_API}/**`, async (route) => {
    const url = route.request().url().replace(BUILT_API, apiUrl());
    try {
      const response = await route.fetch({ url });
      if (url.endsWith('/api/brain') && gate.release) await gate.release;
      await route.fulfill({ response });
    } catch (error) {
      if (!isDroppedRequest(error)) throw error;
    }
  });
  await reachRealStorage(context);
  await reachCollab(context);
}

interface Person {
  context: BrowserContext;
  page: Page;
  id: string;
  teamId: string;
  email: string;
  gate: { release: Promise<void> | null };
}

async function signUp(browser: Browser, name: string): Promise<Person> {
  const context = await browser.newContext();
  const gate = { release: null as Promise<void> | null };
  await reachApi(context, gate);
  const page = await context.newPage();
  const email = await registerThroughPages(page, webUrl(), name, { timeout: 30_000 });
  const cookie = (await context.cookies()).find((c) => c.name === 'user')!;
  const user = JSON.parse(decodeURIComponent(cookie.value)) as { id: string; teamId: string };
  return { context, page, id: user.id, teamId: user.teamId, email, gate };
}

const editorOf = (page: Page) => page.getByTestId('collab-editor').locator('[contenteditable]').first();

test('a summary asked from the slash menu streams in, replaces the paragraph, and reaches a second person', async ({ browser }) => {
  test.setTimeout(180_000);
  const ann = await signUp(browser, 'Ann Lee');
  const bob = await signUp(browser, 'Bob Ray');
  sql(`INSERT INTO team_members (team_id, user_id, role, active) VALUES ('${ann.teamId}', '${bob.id}', 'member', 1);
       UPDATE users SET team_id = '${ann.teamId}' WHERE id = '${bob.id}';`);
  await signInAgain(bob, webUrl(), ann.teamId);
  const hex = () => [...crypto.getRandomValues(new Uint8Array(12))].map((b) => b.toString(16).padStart(2, '0')).join('');
  const spaceId = hex();
  sql(`INSERT INTO projects (id, team_id, name, created_at, updated_at) VALUES ('${spaceId}', '${ann.teamId}', 'Plans', 'now', 'now');
       INSERT INTO project_members (project_id, user_id, is_auth, joined_at) VALUES ('${spaceId}', '${ann.id}', 1, 'now'), ('${spaceId}', '${bob.id}', 1, 'now');`);
  const docId = `c${hex().slice(0, 24)}`;
  const created = await ann.context.request.post(`${apiUrl()}/`, {
    data: {
      query: 'mutation SetWorkspace($id: ID, $title: String, $project: ID) { setWorkspace(id: $id, title: $title, project: $project) { id } }',
      variables: { id: docId, title: 'Launch', project: spaceId },
    },
  });
  expect(((await created.json()) as { errors?: unknown[] }).errors ?? []).toEqual([]);

  await ann.page.goto(`${webUrl()}/doceditor/${docId}`);
  await bob.page.goto(`${webUrl()}/doceditor/${docId}`);
  await expect(editorOf(ann.page)).toBeVisible({ timeout: 20_000 });
  await expect(editorOf(bob.page)).toBeVisible({ timeout: 20_000 });

  await editorOf(ann.page).click();
  await ann.page.keyboard.type(PARAGRAPH);
  await expect(editorOf(bob.page)).toContainText('Lunch was good.');

  // The slash menu's entry opens the tool on the paragraph.
  await ann.page.keyboard.type(' /ask');
  await ann.page.locator('.bn-suggestion-menu-item', { hasText: 'Ask Quorvane AI' }).click();
  const tool = ann.page.getByTestId('ai-tool');
  await expect(tool).toBeVisible();
  const input = tool.getByPlaceholder('Ask Quorvane AI');

  // While the answer is on its way the line says so; then it is shown.
  let release = () => {};
  ann.gate.release = new Promise<void>((resolve) => {
    release = resolve;
  });
  await input.fill('Summarize this');
  await tool.getByRole('button', { name: 'Send' }).click();
  await expect(tool.getByPlaceholder('Waiting for AI response...')).toBeVisible();
  release();
  await expect(tool.getByTestId('ai-answer')).toHaveText(SUMMARY);
  await expect(tool.getByRole('menuitem', { name: 'Insert below' })).toBeVisible();

  // Nothing reaches the document before the answer is accepted.
  await expect(editorOf(bob.page)).toContainText('Lunch was good.');
  await tool.getByRole('menuitem', { name: 'Replace' }).click();
  await expect(tool).toBeHidden();
  await expect(editorOf(ann.page)).toContainText(SUMMARY);
  await expect(editorOf(bob.page)).toContainText(SUMMARY);
  await expect(editorOf(bob.page)).not.toContainText('Lunch was good.');
});
