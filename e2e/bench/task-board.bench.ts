// Benchmark (not a test): a space of 5,000 tasks on the real servers, in headless Chromium.
// Measures the board's first paint (cold: no persisted cache; warm: a reload) and scrolling
// the virtualized list view once 1,000 rows of one section are loaded. Figures go to the
// "Task board helpers" section of docs/benchmarks.md.
//
//   cd e2e && QV_SERVER_BINARY=<build>/workspace-server/quorvane-workspace-server \
//     QV_WEB_ROOT=<client build> npx playwright test --config bench/playwright.config.ts
//
// QV_BENCH_TASKS and QV_BENCH_ROWS change the seeded count (5000) and the rows loaded for the
// scroll (1000).
import { expect, test, type Browser, type BrowserContext, type Page } from '@playwright/test';
import os from 'node:os';
import { findInMail } from '../support/outbox';
import { reachRealApi } from '../support/real-api';

const TASKS = Number(process.env.QV_BENCH_TASKS ?? 5000);
const ROWS = Number(process.env.QV_BENCH_ROWS ?? 1000);
const RUNS = Number(process.env.QV_BENCH_RUNS ?? 5);
// The server takes at most 30 root fields an operation; a few operations run side by side.
const BATCH = 25;
const PARALLEL = 4;
const VIEWPORT = { width: 1920, height: 1080 };
const webUrl = () => process.env.QV_WEB_URL!;
const apiUrl = () => process.env.QV_API_URL!;

async function gql<T>(context: BrowserContext, query: string, variables: Record<string, unknown> = {}): Promise<T> {
  const response = await context.request.post(`${apiUrl()}/`, { data: { query, variables }, timeout: 120_000 });
  const body = (await response.json()) as { data: T; errors?: { message: string }[] };
  if (body.errors?.length) throw new Error(body.errors.map((e) => e.message).join('; '));
  return body.data;
}

async function signUp(browser: Browser): Promise<BrowserContext> {
  const context = await browser.newContext({ viewport: VIEWPORT });
  await reachRealApi(context);
  const page = await context.newPage();
  const email = `bench.${Date.now()}@example.com`;
  await page.goto(`${webUrl()}/signup/user/`);
  await page.getByLabel('Full name').fill('Bench Runner');
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill('correct-horse-battery');
  await page.getByLabel('Password').press('Enter');
  let code: string | undefined;
  await expect.poll(() => (code = findInMail(email, /verification code is (\d{6})/))).toBeTruthy();
  await page.getByLabel('Verification code').fill(code!);
  await page.getByRole('button', { name: 'Verify code' }).click();
  await expect(page).toHaveURL(/\/overview(\?|$)/);
  await page.close();
  return context;
}

/** `TASKS` tasks in one space: 40 % in the first state, the rest spread over the others. */
async function seed(context: BrowserContext): Promise<{ spaceId: string; stateIds: string[]; seconds: number }> {
  const { setProject } = await gql<{ setProject: { id: string } }>(context, 'mutation { setProject(name: "Bench board") { id } }');
  const { getStatesProject } = await gql<{ getStatesProject: { id: string; position: number | null }[] }>(
    context,
    'query($p: ID) { getStatesProject(project: $p) { id position } }',
    { p: setProject.id },
  );
  const stateIds = [...getStatesProject].sort((a, b) => (a.position ?? 0) - (b.position ?? 0)).map((s) => s.id);
  const stateOf = (i: number) => (i < TASKS * 0.4 ? stateIds[0] : stateIds[1 + (i % (stateIds.length - 1))]);
  const started = Date.now();
  const batch = (from: number) => {
    const fields = [];
    for (let i = from; i < Math.min(TASKS, from + BATCH); i++) {
      fields.push(
        `t${i}: setTask(name: "Bench task ${i}", project: "${setProject.id}", stateProject: "${stateOf(i)}", ` +
          `positionSection: ${i}, positionDuedate: ${i}, positionAsignee: ${i}) { id }`,
      );
    }
    return gql(context, `mutation { ${fields.join('\n')} }`);
  };
  for (let from = 0; from < TASKS; from += BATCH * PARALLEL) {
    const starts = Array.from({ length: PARALLEL }, (_, k) => from + k * BATCH).filter((start) => start < TASKS);
    await Promise.all(starts.map(batch));
  }
  return { spaceId: setProject.id, stateIds, seconds: (Date.now() - started) / 1000 };
}

// Marks taken inside the page: the dashboard frame, the first card, and every column showing its
// first page.
function installMarks(): void {
  const marks: Record<string, number> = {};
  (window as unknown as { __benchMarks: Record<string, number> }).__benchMarks = marks;
  const observer = new MutationObserver(() => {
    const columns = document.querySelectorAll('[data-testid="task-column"]');
    if (marks.layout === undefined && document.querySelector('[data-testid="dashboard-layout"]')) marks.layout = performance.now();
    if (marks.firstCard === undefined && document.querySelector('[data-testid="task-card"]')) marks.firstCard = performance.now();
    if (marks.filled === undefined && columns.length >= 4 && [...columns].every((c) => c.querySelectorAll('[data-testid="task-card"]').length >= 10)) {
      marks.filled = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true });
}

async function boardMarks(page: Page): Promise<{ fcp: number; layout: number; firstCard: number; filled: number }> {
  await page.waitForFunction(() => (window as unknown as { __benchMarks?: { filled?: number } }).__benchMarks?.filled !== undefined, null, { timeout: 120_000 });
  return page.evaluate(() => {
    const marks = (window as unknown as { __benchMarks: Record<string, number> }).__benchMarks;
    const fcp = performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN;
    return { fcp, layout: marks.layout, firstCard: marks.firstCard, filled: marks.filled };
  });
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x: number) => `${Math.round(x)} ms`;

test('5,000 tasks: board first paint and scrolling the list view', async ({ browser }) => {
  const owner = await signUp(browser);
  const { spaceId, seconds } = await seed(owner);
  console.log(`seeded ${TASKS} tasks in ${seconds.toFixed(1)} s`);
  const { cookies } = await owner.storageState();
  const boardUrl = `${webUrl()}/${spaceId}/tasks`;

  // Board: cold (a fresh browser profile holding only the session) and warm (a reload).
  const cold: { fcp: number; layout: number; firstCard: number; filled: number }[] = [];
  const warm: typeof cold = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext({ viewport: VIEWPORT, storageState: { cookies, origins: [] } });
    await reachRealApi(context);
    await context.addInitScript(installMarks);
    const page = await context.newPage();
    await page.goto(boardUrl);
    cold.push(await boardMarks(page));
    await page.waitForTimeout(1500); // let the persisted cache be written
    await page.reload();
    warm.push(await boardMarks(page));
    await context.unrouteAll({ behavior: 'ignoreErrors' });
    await context.close();
  }
  for (const [name, runs] of [['cold', cold], ['warm', warm]] as const) {
    for (const key of ['fcp', 'layout', 'firstCard', 'filled'] as const) {
      const xs = runs.map((r) => r[key]);
      console.log(`board ${name} ${key}: median ${ms(median(xs))}, min ${ms(Math.min(...xs))}, max ${ms(Math.max(...xs))}`);
    }
  }

  // List view: load ROWS rows of the first section page by page, then scroll through them.
  const context = await browser.newContext({ viewport: VIEWPORT, storageState: { cookies, origins: [] } });
  await reachRealApi(context);
  const page = await context.newPage();
  if (process.env.QV_BENCH_DEBUG) page.on('console', (m) => console.log('page:', m.text()));
  await page.goto(boardUrl);
  await page.getByTestId('tasks-display').click();
  await page.getByTestId('display-view-list').click();
  const section = page.getByTestId('task-section').first();
  const count = section.getByTestId('task-column-count');
  await expect(count).not.toHaveText('0', { timeout: 60_000 });
  const loadTimes: number[] = [];
  for (let shown = Number(await count.textContent()); shown < ROWS; ) {
    const started = Date.now();
    await section.getByTestId('load-more').click();
    await expect(count).not.toHaveText(String(shown), { timeout: 60_000 });
    shown = Number(await count.textContent());
    loadTimes.push(Date.now() - started);
  }
  console.log(`list load more: first 10 median ${ms(median(loadTimes.slice(0, 10)))}, last 10 median ${ms(median(loadTimes.slice(-10)))}`);

  const scroll = await section.evaluate(async (el) => {
    const scroller = el.querySelector<HTMLElement>('.qv-list-section__scroll');
    if (!scroller) throw new Error('the section is not virtualized');
    const frames: number[] = [];
    let maxRows = 0;
    let last = await new Promise<number>((r) => requestAnimationFrame(r));
    while (scroller.scrollTop + scroller.clientHeight < scroller.scrollHeight - 1) {
      scroller.scrollTop += 400;
      const now = await new Promise<number>((r) => requestAnimationFrame(r));
      frames.push(now - last);
      last = now;
      maxRows = Math.max(maxRows, el.querySelectorAll('[data-testid="task-row"]').length);
    }
    frames.sort((a, b) => a - b);
    return {
      frames: frames.length,
      height: scroller.scrollHeight,
      mean: frames.reduce((s, f) => s + f, 0) / frames.length,
      p95: frames[Math.floor(frames.length * 0.95)],
      max: frames[frames.length - 1],
      over50: frames.filter((f) => f > 50).length,
      maxRows,
    };
  });
  console.log(
    `list scroll through ${ROWS} rows (${scroll.height} px, 400 px a frame, ${scroll.frames} frames): ` +
      `frame mean ${scroll.mean.toFixed(1)} ms, p95 ${scroll.p95.toFixed(1)} ms, max ${scroll.max.toFixed(1)} ms, ` +
      `${scroll.over50} frames over 50 ms, at most ${scroll.maxRows} rows in the page`,
  );
  console.log(`machine: ${os.cpus().length} × ${os.cpus()[0]?.model}, load average ${os.loadavg().map((l) => l.toFixed(1)).join(' / ')}`);
  await context.unrouteAll({ behavior: 'ignoreErrors' });
  await context.close();
  await owner.unrouteAll({ behavior: 'ignoreErrors' });
  await owner.close();
});
