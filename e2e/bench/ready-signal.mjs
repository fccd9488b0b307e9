// Benchmark (not a test): time from navigation to ReadySignal (the moment the loading screen
// is let go) for the dashboard of a workspace holding 1,000 tasks, in headless Chromium
// against the real workspace server. Each run is a cold page load in a fresh browser context.
//
//   cd e2e && QV_SERVER_BINARY=<build>/workspace-server/quorvane-workspace-server \
//     QV_WEB_ROOT=<client build> node bench/ready-signal.mjs [runs]
//
// The client build talks to http://localhost:4000 unless built otherwise; the server takes
// that port when it is free, so requests go straight to it. When it is taken, the page's
// requests are carried over by the browser's request interception, which adds to every
// figure (the output says which way it ran).
/* global process, console, fetch, setTimeout, window, document, performance, MutationObserver */
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const TASKS = 1000;
const RUNS = Number(process.argv[2] ?? 10);
const BUILT_API = 'http://localhost:4000';
const repoRoot = path.resolve(import.meta.dirname, '..', '..');

function portFree(port) {
  return new Promise((resolve) => {
    const probe = createServer();
    probe.once('error', () => resolve(false));
    probe.listen(port, '127.0.0.1', () => probe.close(() => resolve(true)));
  });
}
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function until(check, what, ms = 30_000) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// A GraphQL client with a cookie jar, as a browser would hold the session.
function apiClient(apiUrl) {
  const jar = new Map();
  return {
    jar,
    async call(query, variables = {}) {
      const res = await fetch(`${apiUrl}/`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', cookie: [...jar].map(([k, v]) => `${k}=${v}`).join('; ') },
        body: JSON.stringify({ query, variables }),
      });
      for (const line of res.headers.getSetCookie()) {
        const [pair] = line.split(';');
        const eq = pair.indexOf('=');
        if (/Max-Age=0/.test(line)) jar.delete(pair.slice(0, eq));
        else jar.set(pair.slice(0, eq), pair.slice(eq + 1));
      }
      const body = await res.json();
      if (body.errors?.length) throw new Error(`${query.slice(0, 40)}…: ${body.errors[0].message}`);
      return body.data;
    },
  };
}

function codeFromOutbox(dataDir, email) {
  const outbox = path.join(dataDir, 'outbox');
  if (!existsSync(outbox)) return undefined;
  for (const file of readdirSync(outbox)) {
    const mail = readFileSync(path.join(outbox, file), 'utf8');
    if (mail.includes(`To: ${email}\r\n`)) return mail.match(/verification code is (\d{6})/)?.[1];
  }
  return undefined;
}

async function seed(api, dataDir) {
  const email = `bench.${Date.now()}@example.com`;
  await api.call('mutation($e:String,$p:String){setUserBasic(firstname:"Bea",lastname:"Bench",email:$e,password:$p){user{id}}}', {
    e: email,
    p: 'correct-horse-battery',
  });
  const code = await until(async () => codeFromOutbox(dataDir, email), 'the verification mail');
  await api.call('query($e:String!,$c:String!){verifyAccountCode(email:$e,code:$c){token}}', { e: email, c: code });
  const { setProject } = await api.call('mutation{setProject(name:"Benchmark",users:[]){id}}');
  for (let start = 0; start < TASKS; start += 25) {
    await Promise.all(
      Array.from({ length: Math.min(25, TASKS - start) }, (_, i) =>
        api.call('mutation($n:String!,$p:ID){setTask(name:$n,project:$p){id}}', { n: `Task ${start + i + 1}`, p: setProject.id }),
      ),
    );
  }
  return setProject.id;
}

// Takes the moment the root view leaves `loading` (the loading screen starts to fade), in
// milliseconds since navigation start.
function recordReady() {
  new MutationObserver((_, observer) => {
    if (document.querySelector('.qv-loading[data-fading="true"]')) {
      window.__readyAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-fading'] });
}

async function measure(browser, { webUrl, apiUrl, direct, cookies }, address) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.addCookies(cookies.map(([name, value]) => ({ name, value, url: webUrl })));
  if (!direct) {
    await context.route(`${BUILT_API}/**`, async (route) => {
      const response = await route.fetch({ url: route.request().url().replace(BUILT_API, apiUrl) });
      await route.fulfill({ response });
    });
  }
  await context.addInitScript(recordReady);
  const page = await context.newPage();
  await page.goto(`${webUrl}${address}`);
  await page.waitForFunction(() => window.__readyAt !== undefined, undefined, { timeout: 60_000 });
  const readyAt = await page.evaluate(() => window.__readyAt);
  const tasksShown = await page.getByText(/^Task \d+$/).count();
  await context.close();
  return { readyAt, tasksShown };
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(0)} ms, min ${sorted[0].toFixed(0)} ms, max ${sorted.at(-1).toFixed(0)} ms`;
}

const dataDir = mkdtempSync(path.join(os.tmpdir(), 'qv-bench-'));
const direct = await portFree(4000);
const [web, api, storage] = [await freePort(), direct ? 4000 : await freePort(), await freePort()];
const webUrl = `http://localhost:${web}`;
const apiUrl = `http://localhost:${api}`;
const server = spawn(
  process.env.QV_SERVER_BINARY ?? path.join(repoRoot, 'build', 'workspace-server', 'quorvane-workspace-server'),
  [
    '--web-port', String(web), '--api-port', String(api), '--storage-port', String(storage),
    '--public-web-url', webUrl, '--public-api-url', apiUrl, '--public-storage-url', `http://127.0.0.1:${storage}`,
    '--data-dir', dataDir, '--web-root', process.env.QV_WEB_ROOT ?? path.join(repoRoot, 'web-client', 'dist'), '--log-level', 'warn',
  ],
  { stdio: ['ignore', 'inherit', 'inherit'] },
);
try {
  await until(async () => (await fetch(`${apiUrl}/healthz`)).ok, 'the workspace server');
  const client = apiClient(apiUrl);
  const started = Date.now();
  const spaceId = await seed(client, dataDir);
  console.log(`seeded ${TASKS} tasks in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  const browser = await chromium.launch({
    executablePath: process.env.QV_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const environment = { webUrl, apiUrl, direct, cookies: [...client.jar] };
  const load = [os.loadavg()[0]];
  for (const [label, address] of [['overview', '/overview'], ['space board (1,000 tasks)', `/${spaceId}/tasks`]]) {
    await measure(browser, environment, address); // warms the server's caches and the browser's start
    const runs = [];
    for (let i = 0; i < RUNS; i += 1) runs.push(await measure(browser, environment, address));
    load.push(os.loadavg()[0]);
    console.log(`${label}: navigation to ReadySignal ${summary(runs.map((r) => r.readyAt))} over ${RUNS} cold loads; ` +
      `task cards on screen right after the signal: ${runs.at(-1).tasksShown}`);
  }
  await browser.close();
  console.log(`${direct ? 'direct to the API' : 'API reached through request interception'}; ` +
    `${os.cpus().length} cores (${os.cpus()[0]?.model}), load average during the runs ${Math.min(...load).toFixed(1)} to ${Math.max(...load).toFixed(1)}`);
} finally {
  server.kill('SIGTERM');
  await new Promise((r) => server.once('exit', r));
  rmSync(dataDir, { recursive: true, force: true });
}
