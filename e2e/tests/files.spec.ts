// Task attachments through the real servers and storage: Ann uploads a file in the task dialog,
// Bob sees it in the same task, downloads the very bytes, and deletes it; Ann's dialog follows.
import { expect, test, type Locator, type Page } from '@playwright/test';
import { gql, inviteIntoTeam, signUp, webUrl, type Person } from '../support/dashboard';

// A real 1×1 PNG: the upload makes a thumbnail of it, so it must decode.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

test.describe.configure({ mode: 'serial' });

let ann: Person;
let bob: Person;
let spaceId: string;
let taskId: string;

const card = (page: Page, name: string): Locator =>
  page.getByTestId('task-card').filter({ has: page.getByTestId('task-card-name').getByText(name, { exact: true }) });

async function openTask(page: Page, name: string): Promise<Locator> {
  await page.goto(`${webUrl()}/${spaceId}/tasks`);
  await card(page, name).click();
  const dialog = page.getByTestId('task-dialog');
  await expect(dialog).toBeVisible();
  return dialog.getByTestId('task-attachments');
}

test.beforeAll(async ({ browser }) => {
  ann = await signUp(browser, 'Ann Lee');
  bob = await signUp(browser, 'Bob Ray');
  await inviteIntoTeam(ann, bob, 'Files crew');
  const ids = await Promise.all(
    [ann, bob].map((p) => gql<{ getUser: { id: string } }>(p, '{ getUser { id } }').then((d) => d.getUser.id)),
  );
  const made = await gql<{ setProject: { id: string } }>(ann, 'mutation($u: [ID!]) { setProject(name: "Shared", users: $u) { id } }', { u: ids });
  spaceId = made.setProject.id;
  const id = `c${[...crypto.getRandomValues(new Uint8Array(12))].map((b) => b.toString(16).padStart(2, '0')).join('')}`;
  const task = await gql<{ setTask: { id: string } }>(ann, 'mutation($id: ID, $p: ID) { setTask(id: $id, name: "Quarterly report", project: $p) { id } }', {
    id,
    p: spaceId,
  });
  taskId = task.setTask.id;
});

test.afterAll(async () => {
  await ann?.context.close();
  await bob?.context.close();
});

test('an attachment uploaded by one member is seen, downloaded and deleted by another', async () => {
  test.setTimeout(120_000);
  const errors: string[] = [];
  for (const p of [ann, bob]) p.page.on('pageerror', (e) => errors.push(e.message));

  const annFiles = await openTask(ann.page, 'Quarterly report');
  await annFiles.getByTestId('attachments-input').setInputFiles({ name: 'chart.png', mimeType: 'image/png', buffer: PNG });
  await expect(annFiles.getByTestId('attachment-name')).toHaveText(['chart.png'], { timeout: 20_000 });

  // Stored under the team, the space and the file's code, with its thumbnail beside it, and on
  // the task's own list of files.
  const stored = await gql<{ getFiles: { id: string; location: string; base64: string | null; code: string }[] }>(
    ann,
    'query($t: ID) { getFiles(task: $t) { id location base64 code } }',
    { t: taskId },
  );
  expect(stored.getFiles).toHaveLength(1);
  const { getTeam } = await gql<{ getTeam: { id: string } }>(ann, '{ getTeam { id } }');
  expect(stored.getFiles[0].location).toBe(`${getTeam.id}/${spaceId}/files/${stored.getFiles[0].code}`);
  expect(stored.getFiles[0].base64).toContain(`${stored.getFiles[0].location}_preview`);
  await expect
    .poll(async () => (await gql<{ getTask: { files: { id: string }[] } }>(ann, 'query($id: ID!) { getTask(id: $id) { files { id } } }', { id: taskId })).getTask.files)
    .toEqual([{ id: stored.getFiles[0].id }]);

  // Bob finds it in the same task, with its author, and downloads exactly what Ann uploaded.
  const bobFiles = await openTask(bob.page, 'Quarterly report');
  await expect(bobFiles.getByTestId('attachment-name')).toHaveText(['chart.png'], { timeout: 20_000 });
  await expect(bobFiles.getByTestId('attachment')).toContainText('Ann Lee');
  // A click on the attachment shows the picture in the gallery, over the task.
  await bobFiles.getByTestId('attachment-name').click();
  const gallery = bob.page.getByTestId('gallery');
  await expect(gallery.getByTestId('gallery-name')).toHaveText('chart.png');
  await expect(gallery.getByTestId('gallery-picture')).toBeVisible();
  await bob.page.keyboard.press('Escape');
  await expect(gallery).toBeHidden();
  await expect(bobFiles).toBeVisible();
  await bobFiles.getByTestId('attachment-menu').click();
  const [download] = await Promise.all([bob.page.waitForEvent('download'), bobFiles.getByTestId('attachment-download').click()]);
  expect(download.suggestedFilename()).toBe('chart.png');
  const path = await download.path();
  const { readFileSync } = await import('node:fs');
  expect(readFileSync(path).equals(PNG)).toBe(true);

  // Bob deletes it: it leaves his dialog at once and Ann's live, and the task no longer lists it.
  await bobFiles.getByTestId('attachment-menu').click();
  await bobFiles.getByTestId('attachment-delete').click();
  await expect(bobFiles.getByTestId('attachment')).toHaveCount(0);
  await expect(annFiles.getByTestId('attachment')).toHaveCount(0, { timeout: 20_000 });
  await expect
    .poll(async () => (await gql<{ getTask: { files: { id: string }[] } }>(bob, 'query($id: ID!) { getTask(id: $id) { files { id } } }', { id: taskId })).getTask.files)
    .toEqual([]);
  const after = await gql<{ getFiles: unknown[] }>(bob, 'query($t: ID) { getFiles(task: $t) { id } }', { t: taskId });
  expect(after.getFiles).toEqual([]);
  expect(errors).toEqual([]);
});
