// Two people edit one document through the real workspace server and collaboration service:
// the document is created over GraphQL and both open its room on the stand-alone editor page
// (/doceditor/<document id>). A second test drafts a new task's description in the task dialog
// and checks that it becomes the task's room content when the task is saved.
import { expect, test, type Browser, type BrowserContext, type Page, type WebSocketRoute } from '@playwright/test';
import { request as httpRequest } from 'node:http';
import { WebSocket as NodeWebSocket } from 'ws';
import { createSpace } from '../support/dashboard';
import { BUILT_API, reachRealStorage } from '../support/real-api';
import { sqlite as sql } from '../support/run-data';
import { registerThroughPages, signInAgain } from '../support/sign-up';

const webUrl = () => process.env.QV_WEB_URL!;
const apiUrl = () => process.env.QV_API_URL!;
const collabUrl = () => process.env.QV_COLLAB_URL!;

// The client is built with the default addresses; this run's servers listen on free ports.
const BUILT_COLLAB = 'ws://localhost:4001';

const PALETTE = ['#fb8c72', '#0ac9ef', '#fcb504', '#05d677', '#d867c7', '#d5e1e4', '#05d6a2', '#47a1ed', '#9aafb4', '#ff3d67', '#ffcc4c', '#1b79df'];
const colourOf = (userId: string) => PALETTE[[...userId].reduce((sum, c) => sum + c.charCodeAt(0), 0) % 12];
const rgb = (hex: string) => `rgb(${parseInt(hex.slice(1, 3), 16)}, ${parseInt(hex.slice(3, 5), 16)}, ${parseInt(hex.slice(5, 7), 16)})`;

/** The collaboration socket of one browser context, with a switch that cuts it like a network drop. */
class CollabLink {
  mode: 'up' | 'silent' | 'refuse' = 'up';
  private readonly pages = new Set<WebSocketRoute>();

  async attach(context: BrowserContext): Promise<void> {
    // The page's socket to the built address is answered here and relayed to this run's service.
    await context.routeWebSocket(`${BUILT_COLLAB}/**`, (ws) => {
      if (this.mode === 'refuse') {
        void ws.close({ code: 1013, reason: 'offline' });
        return;
      }
      const upstream = new NodeWebSocket(ws.url().replace(BUILT_COLLAB, collabUrl()));
      const early: (string | Buffer)[] = [];
      this.pages.add(ws);
      upstream.on('open', () => {
        for (const m of early.splice(0)) upstream.send(m);
      });
      upstream.on('message', (data: Buffer) => {
        if (this.mode === 'up') ws.send(data);
      });
      upstream.on('unexpected-response', () => void ws.close({ code: 1011, reason: 'refused' }));
      upstream.on('error', () => undefined);
      upstream.on('close', () => {
        this.pages.delete(ws);
        void ws.close();
      });
      ws.onMessage((m) => {
        if (this.mode !== 'up') return;
        if (upstream.readyState === NodeWebSocket.OPEN) upstream.send(m);
        else early.push(m);
      });
      ws.onClose(() => {
        this.pages.delete(ws);
        upstream.terminate();
      });
    });
  }

  /** The page finally notices the dead connection. */
  async dropAll(): Promise<void> {
    for (const ws of [...this.pages]) await ws.close({ code: 1001, reason: 'network lost' });
  }
}

async function reachRealServers(context: BrowserContext, link = new CollabLink()): Promise<CollabLink> {
  await context.route(`${BUILT_API}/**`, async (route) => {
    const response = await route.fetch({ url: route.request().url().replace(BUILT_API, apiUrl()) });
    await route.fulfill({ response });
  });
  await reachRealStorage(context);
  await link.attach(context);
  return link;
}

async function gql<T>(context: BrowserContext, query: string, variables: Record<string, unknown> = {}): Promise<T> {
  const response = await context.request.post(`${apiUrl()}/`, { data: { query, variables } });
  const body = (await response.json()) as { data: T; errors?: { message: string }[] };
  expect(body.errors ?? []).toEqual([]);
  return body.data;
}

interface Person {
  context: BrowserContext;
  page: Page;
  link: CollabLink;
  id: string;
  teamId: string;
  email: string;
  name: string;
}

async function signUp(browser: Browser, name: string): Promise<Person> {
  const context = await browser.newContext();
  const link = await reachRealServers(context);
  const page = await context.newPage();
  const email = await registerThroughPages(page, webUrl(), name, { timeout: 30_000 });
  const cookie = (await context.cookies()).find((c) => c.name === 'user')!;
  const user = JSON.parse(decodeURIComponent(cookie.value)) as { id: string; teamId: string };
  return { context, page, link, id: user.id, teamId: user.teamId, email, name };
}

/** The HTTP status with which the collaboration service answers an upgrade. */
function upgradeStatus(room: string, token: string): Promise<number> {
  const target = new URL(`${collabUrl().replace(/^ws/, 'http')}/collaboration/${room}?token=${encodeURIComponent(token)}`);
  return new Promise((resolve, reject) => {
    const req = httpRequest(target, {
      headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' },
    });
    req.on('upgrade', (_res, socket) => {
      socket.destroy();
      resolve(101);
    });
    req.on('response', (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on('error', reject);
    req.end();
  });
}

const editorOf = (page: Page) => page.getByTestId('collab-editor').locator('[contenteditable]').first();

/** The document's text without the other people's cursor marks. */
function documentText(page: Page): Promise<string> {
  return page.evaluate(() => {
    const editor = document.querySelector('[data-testid="collab-editor"] .bn-editor');
    if (!editor) return '';
    const copy = editor.cloneNode(true) as HTMLElement;
    copy.querySelectorAll('.bn-collaboration-cursor__base').forEach((n) => n.remove());
    return copy.textContent ?? '';
  });
}

async function typeAtEnd(page: Page, text: string): Promise<void> {
  await editorOf(page).click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

test('two people edit one document: text, cursors, offline edits, reload, and another team refused', async ({ browser }) => {
  test.setTimeout(180_000);
  const ann = await signUp(browser, 'Ann Lee');
  const bob = await signUp(browser, 'Bob Ray');
  const cy = await signUp(browser, 'Cy Dee');

  // Bob joins Ann's team; his next session carries that team.
  sql(`INSERT INTO team_members (team_id, user_id, role, active) VALUES ('${ann.teamId}', '${bob.id}', 'member', 1);
       UPDATE users SET team_id = '${ann.teamId}' WHERE id = '${bob.id}';`);
  await signInAgain(bob, webUrl(), ann.teamId);
  const hex = () => [...crypto.getRandomValues(new Uint8Array(12))].map((b) => b.toString(16).padStart(2, '0')).join('');
  const spaceId = hex();
  sql(`INSERT INTO projects (id, team_id, name, created_at, updated_at) VALUES ('${spaceId}', '${ann.teamId}', 'Plans', 'now', 'now');
       INSERT INTO project_members (project_id, user_id, is_auth, joined_at) VALUES ('${spaceId}', '${ann.id}', 1, 'now'), ('${spaceId}', '${bob.id}', 1, 'now');`);
  const docId = `c${hex().slice(0, 24)}`;
  const created = await gql<{ setWorkspace: { id: string } }>(
    ann.context,
    'mutation SetWorkspace($id: ID, $title: String, $project: ID) { setWorkspace(id: $id, title: $title, project: $project) { id } }',
    { id: docId, title: 'The plan', project: spaceId },
  );
  expect(created.setWorkspace.id).toBe(docId);

  const errors: string[] = [];
  for (const p of [ann, bob]) p.page.on('pageerror', (e) => errors.push(e.message));
  await ann.page.goto(`${webUrl()}/doceditor/${docId}`);
  await bob.page.goto(`${webUrl()}/doceditor/${docId}`);
  await expect(editorOf(ann.page)).toBeVisible({ timeout: 20_000 });
  await expect(editorOf(bob.page)).toBeVisible({ timeout: 20_000 });

  // Each sees the other's text and cursor, named and coloured by user id.
  await typeAtEnd(ann.page, 'Hello from Ann.');
  await expect(editorOf(bob.page)).toContainText('Hello from Ann.');
  // The host's web view reads the whole shared state from the hidden element.
  await expect(bob.page.locator('#webview-data')).toHaveText(/^[A-Za-z0-9+/]{40,}=*$/);
  await typeAtEnd(bob.page, ' Bob was here.');
  await expect(editorOf(ann.page)).toContainText('Hello from Ann. Bob was here.');
  const bobCursor = ann.page.locator('.bn-collaboration-cursor__caret').filter({ hasText: 'Bob Ray' });
  await expect(bobCursor).toHaveCount(1);
  await expect(bobCursor).toHaveCSS('background-color', rgb(colourOf(bob.id)));
  await typeAtEnd(ann.page, '!');
  const annCursor = bob.page.locator('.bn-collaboration-cursor__caret').filter({ hasText: 'Ann Lee' });
  await expect(annCursor).toHaveCSS('background-color', rgb(colourOf(ann.id)));

  // "@" suggests the team's people; the chosen one becomes a mention both see.
  await typeAtEnd(ann.page, ' Ask @Bo');
  await ann.page.locator('.bn-suggestion-menu-item', { hasText: 'Bob Ray' }).click();
  await expect(bob.page.locator('.qv-mention[data-mention-type="user"]')).toHaveText('@Bob Ray');
  await expect(editorOf(bob.page)).not.toContainText('@Bo@');

  // Bob's network goes silent while he types; Ann keeps editing. Nothing reaches the other side.
  bob.link.mode = 'silent';
  await typeAtEnd(bob.page, ' Offline by Bob.');
  await typeAtEnd(ann.page, ' Online by Ann.');
  await expect(editorOf(ann.page)).toContainText('Online by Ann.');
  await expect(editorOf(ann.page)).not.toContainText('Offline by Bob.');

  // The socket finally drops and the service is out of reach: Bob's editor stays, read-only.
  bob.link.mode = 'refuse';
  await bob.context.setOffline(true);
  await bob.link.dropAll();
  await expect(bob.page.getByTestId('editor-offline')).toBeVisible();
  await expect(editorOf(bob.page)).toHaveAttribute('contenteditable', 'false');
  await expect(editorOf(bob.page)).toContainText('Offline by Bob.');

  // Back online: both converge on both edits.
  bob.link.mode = 'up';
  await bob.context.setOffline(false);
  await expect(bob.page.getByTestId('editor-offline')).toBeHidden({ timeout: 15_000 });
  await expect(editorOf(bob.page)).toHaveAttribute('contenteditable', 'true');
  for (const p of [ann, bob]) {
    await expect(editorOf(p.page)).toContainText('Offline by Bob.');
    await expect(editorOf(p.page)).toContainText('Online by Ann.');
  }
  await expect.poll(async () => (await documentText(bob.page)) === (await documentText(ann.page))).toBe(true);

  // A reload shows everything from the service.
  await ann.page.reload();
  await expect(editorOf(ann.page)).toContainText('Hello from Ann. Bob was here.', { timeout: 20_000 });
  await expect(editorOf(ann.page)).toContainText('Offline by Bob.');
  await expect(editorOf(ann.page)).toContainText('Online by Ann.');

  // The document's description, derived on the server from the room, follows the typing.
  await expect
    .poll(
      async () =>
        (await gql<{ getWall: { description: string | null; preview: string | null } }>(ann.context, 'query GetWall($id: ID!) { getWall(id: $id) { description preview } }', { id: docId }))
          .getWall,
      { timeout: 15_000 },
    )
    .toMatchObject({ description: expect.stringContaining('Online by Ann.'), preview: expect.stringContaining('Offline by Bob.') });

  // Someone of another team is refused at the upgrade and never sees the content.
  const cyToken = (await cy.context.cookies()).find((c) => c.name === 'ws-access-token')!.value;
  expect(await upgradeStatus(docId, decodeURIComponent(cyToken))).toBe(403);
  await cy.page.goto(`${webUrl()}/doceditor/${docId}`);
  await expect(cy.page.getByTestId('editor-load-failed')).toBeVisible({ timeout: 20_000 });
  await expect(cy.page.getByRole('button', { name: 'Try again' })).toBeVisible();
  await expect(cy.page.getByText('Hello from Ann.')).toHaveCount(0);

  expect(errors).toEqual([]);
  for (const p of [ann, bob, cy]) await p.context.close();
});

test("a new task's drafted description becomes the task's room content when the task is saved", async ({ browser }) => {
  test.setTimeout(120_000);
  const ann = await signUp(browser, 'Ann Lee');
  const errors: string[] = [];
  ann.page.on('pageerror', (e) => errors.push(e.message));
  await expect(ann.page.getByTestId('dashboard-layout')).toBeVisible({ timeout: 20_000 });
  const spaceId = await createSpace(ann.page, 'Alpha');

  await ann.page.getByTestId('create-button').click();
  await ann.page.getByRole('menuitem', { name: 'New Task' }).click();
  const dialog = ann.page.getByTestId('task-dialog');
  await dialog.getByTestId('task-name').fill('Drafted task');
  const draft = dialog.getByTestId('task-description-slot');
  await expect(draft).toHaveAttribute('data-room', 'temp');
  const body = draft.getByTestId('collab-editor').locator('[contenteditable="true"]').first();
  await expect(body).toBeVisible({ timeout: 20_000 });
  await body.click();
  // A space in the empty description opens the assistant there instead of typing itself.
  await ann.page.keyboard.press('Space');
  const tool = ann.page.getByTestId('ai-tool');
  await expect(tool).toBeVisible();
  await tool.getByRole('button', { name: 'Close' }).click();
  await expect(tool).toBeHidden();
  await body.click();
  await ann.page.keyboard.type('Steps drafted before saving.');
  await expect(tool).toBeHidden();
  await expect(body).toContainText('Steps drafted before saving.');
  await dialog.getByTestId('task-create').click();
  await expect(dialog).toBeHidden();

  let taskId = '';
  await expect
    .poll(async () => {
      const { getTasksNew } = await gql<{ getTasksNew: { id: string; name: string }[] }>(
        ann.context,
        'query($p: ID) { getTasksNew(project: $p) { id name } }',
        { p: spaceId },
      );
      taskId = getTasksNew.find((t) => t.name === 'Drafted task')?.id ?? '';
      return taskId;
    })
    .not.toBe('');
  // The saved task's own room holds the draft, for anyone who opens it.
  await ann.page.goto(`${webUrl()}/doceditor/${taskId}`);
  await expect(editorOf(ann.page)).toContainText('Steps drafted before saving.', { timeout: 20_000 });
  expect(errors).toEqual([]);
  await ann.context.close();
});

test('a picture dropped into a document is stored under the document and shown from signed storage', async ({ browser }) => {
  test.setTimeout(120_000);
  const ann = await signUp(browser, 'Ann Lee');
  const hex = () => [...crypto.getRandomValues(new Uint8Array(12))].map((b) => b.toString(16).padStart(2, '0')).join('');
  const spaceId = hex();
  sql(`INSERT INTO projects (id, team_id, name, created_at, updated_at) VALUES ('${spaceId}', '${ann.teamId}', 'Pictures', 'now', 'now');
       INSERT INTO project_members (project_id, user_id, is_auth, joined_at) VALUES ('${spaceId}', '${ann.id}', 1, 'now');`);
  const docId = `c${hex().slice(0, 24)}`;
  await gql(ann.context, 'mutation($id: ID, $p: ID) { setWorkspace(id: $id, title: "Album", project: $p) { id } }', { id: docId, p: spaceId });
  const errors: string[] = [];
  ann.page.on('pageerror', (e) => errors.push(e.message));
  await ann.page.goto(`${webUrl()}/doceditor/${docId}`);
  await expect(editorOf(ann.page)).toBeVisible({ timeout: 20_000 });
  await typeAtEnd(ann.page, 'Our picture:');

  // A real 1×1 PNG. The editor picks the block by the file's type, so a picture must say it is one.
  const png = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
  await editorOf(ann.page).evaluate((el, data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], 'dot.png', { type: 'image/png' }));
    const box = el.getBoundingClientRect();
    const init = { dataTransfer: transfer, bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 10 };
    el.dispatchEvent(new DragEvent('dragenter', init));
    el.dispatchEvent(new DragEvent('dragover', init));
    el.dispatchEvent(new DragEvent('drop', init));
  }, png);

  const picture = ann.page.getByTestId('collab-editor').locator('img').first();
  await expect(picture).toHaveAttribute('src', new RegExp(`/${ann.teamId}/docs/${spaceId}/${docId}/[0-9a-f-]{36}\\?expires=`), { timeout: 20_000 });
  // The signed address loads the stored bytes: the picture decodes at its real size.
  await expect.poll(() => picture.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth), { timeout: 20_000 }).toBe(1);
  // The object was stored, and is served, as the picture it is.
  const src = (await picture.getAttribute('src'))!;
  const stored = await fetch(src.replace('http://127.0.0.1:4002', process.env.QV_STORAGE_URL!));
  expect(stored.headers.get('content-type')).toBe('image/png');
  expect(errors).toEqual([]);
});
