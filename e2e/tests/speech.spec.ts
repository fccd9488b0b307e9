// Dictation into a document through the real workspace server: Chromium's fake microphone plays
// a recording of spoken digits, the local recogniser turns it into text, and the reviewed text
// is inserted into the document's room and is still there after a reload.
import { expect, test, type Page } from '@playwright/test';
import path from 'node:path';
import config from '../playwright.config';
import { gql, signUp, webUrl } from '../support/dashboard';
import { repoRoot } from '../support/servers';

const SPOKEN = path.join(repoRoot, 'workspace-server', 'tests', 'speech', 'digits.wav');
const BUILT_COLLAB = 'ws://localhost:4001';

const launch = config.use?.launchOptions ?? {};
test.use({
  launchOptions: {
    ...launch,
    args: [
      ...(launch.args ?? []),
      '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream',
      `--use-file-for-fake-audio-capture=${SPOKEN}`,
      '--autoplay-policy=no-user-gesture-required',
    ],
  },
});

const editorOf = (page: Page) => page.getByTestId('collab-editor').locator('[contenteditable]').first();

test('dictation from the slash menu: speak, stop, review, insert, and the text stays after a reload', async ({ browser }) => {
  test.setTimeout(180_000);
  const ann = await signUp(browser, 'Ann Lee');
  // The editor's collaboration socket is built for the default address; point it at this run's service.
  await ann.context.addInitScript(
    ([built, real]) => {
      const Native = window.WebSocket;
      window.WebSocket = class extends Native {
        constructor(url: string | URL, protocols?: string | string[]) {
          super(String(url).replace(built, real), protocols);
        }
      };
    },
    [BUILT_COLLAB, process.env.QV_COLLAB_URL!],
  );
  const { setProject } = await gql<{ setProject: { id: string } }>(ann, 'mutation($name: String!) { setProject(name: $name) { id } }', {
    name: 'Notes',
  });
  const docId = `c${[...crypto.getRandomValues(new Uint8Array(12))].map((b) => b.toString(16).padStart(2, '0')).join('')}`;
  await gql(ann, 'mutation($id: ID, $p: ID) { setWorkspace(id: $id, title: "Dictated", project: $p) { id } }', { id: docId, p: setProject.id });

  const errors: string[] = [];
  ann.page.on('pageerror', (e) => errors.push(e.message));
  await ann.page.goto(`${webUrl()}/doceditor/${docId}`);
  await expect(editorOf(ann.page)).toHaveAttribute('contenteditable', 'true', { timeout: 20_000 });
  await editorOf(ann.page).click();
  await ann.page.keyboard.type('Minutes:');
  await ann.page.keyboard.press('Enter');
  await ann.page.keyboard.type('/voice');
  await ann.page.locator('.bn-suggestion-menu-item', { hasText: 'Voice to Text' }).click();

  // The card shows at once; the partial words arrive while the digits play.
  const card = ann.page.getByTestId('speech-recording');
  await expect(card).toBeVisible();
  await expect(card.getByText('Transcribing...')).toBeVisible();
  await expect(card.getByRole('button', { name: 'Language' })).toHaveText('Auto-detect');
  await expect(card.getByTestId('speech-partial')).toHaveText(/\w/, { timeout: 30_000 });
  await card.getByRole('button', { name: 'Stop recording' }).click();

  const review = ann.page.getByTestId('speech-review');
  await expect(review.getByText('Review transcription')).toBeVisible({ timeout: 15_000 });
  const texts = (await review.locator('p').allTextContents()).map((t) => t.trim()).filter(Boolean);
  // The recogniser hears the played recording through the browser's echo cancellation and noise
  // suppression, so which words come out varies; that some do is what this run can promise.
  expect(texts.length).toBeGreaterThan(0);
  for (const text of texts) expect(text).toMatch(/\p{L}/u);
  await review.getByRole('button', { name: 'Insert' }).click();
  await expect(review).toBeHidden();

  // The first text fills the empty line left by the slash menu, under the typed heading.
  const blocks = ann.page.locator('[data-testid="collab-editor"] .bn-block-content');
  await expect(blocks.nth(0)).toHaveText('Minutes:');
  for (const [i, text] of texts.entries()) await expect(blocks.nth(i + 1)).toHaveText(text);

  await ann.page.reload();
  await expect(editorOf(ann.page)).toContainText('Minutes:', { timeout: 20_000 });
  for (const text of texts) await expect(editorOf(ann.page)).toContainText(text);
  expect(errors).toEqual([]);
  await ann.context.close();
});
