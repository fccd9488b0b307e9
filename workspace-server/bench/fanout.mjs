// Subscription fan-out: N graphql-transport-ws sockets subscribed to SubTask (the client's own
// document), then one EdiTask over HTTP per round; each round's time runs from sending the
// mutation until its event has reached the last of the N subscribers. The subscribers live in
// this one Node process, so its own message handling is part of the figure.
//
//   node workspace-server/bench/fanout.mjs <api-url> <operations.json> [subscribers=1000] [rounds=30]
// Prints one JSON line: subscribers, rounds, and milliseconds (median, p90, max) to the first
// and to the last delivery, and until the mutation's HTTP answer.
/* global process, performance, setTimeout, fetch -- Node scripts; the shared lint setup gives .mjs files no Node globals */
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const WebSocket = require('ws');

const [api, opsFile, countArg, roundsArg] = process.argv.slice(2);
if (!api || !opsFile) {
  process.stderr.write('usage: fanout.mjs <api-url> <operations.json> [subscribers] [rounds]\n');
  process.exit(2);
}
const subscribers = Number(countArg ?? 1000);
const rounds = Number(roundsArg ?? 30);
const operations = JSON.parse(readFileSync(opsFile, 'utf8'));

async function post(query, variables, cookie) {
  const response = await fetch(api, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(cookie ? { cookie } : {}) },
    body: JSON.stringify({ query, variables }),
  });
  const body = await response.json();
  if (body.errors) throw new Error(body.errors[0].message);
  return { body, cookies: response.headers.getSetCookie() };
}

const login = await post('mutation($e:String!,$p:String){login(email:$e,password:$p){user{id}}}', {
  e: 'bench@quorvane.local',
  p: 'bench-password-not-secret',
});
const jar = Object.fromEntries(login.cookies.map((c) => c.split(';')[0].split(/=(.*)/s).slice(0, 2)));
const cookie = Object.entries(jar).map(([k, v]) => `${k}=${v}`).join('; ');
// The readable `user` cookie names the session's team, as the client reads it.
const { teamId } = JSON.parse(decodeURIComponent(jar.user));
const tasks = await post(operations.GetTasksNew, {
  project: (await post('{getProjects{id name}}', {}, cookie)).body.data.getProjects.find((p) => p.name === 'Bench').id,
  first: 1,
  skip: 0,
}, cookie);
const taskId = tasks.body.data.getTasksNew[0].id;

let round = 0;
let delivered = 0;
let firstAt = 0;
let lastAt = 0;
let onAll = () => {};

function open() {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(api.replace(/^http/, 'ws'), 'graphql-transport-ws', { perMessageDeflate: false });
    ws.on('error', reject);
    ws.on('close', (code) => {
      if (round < rounds) process.stderr.write(`socket closed: ${code}\n`);
    });
    ws.on('open', () => {
      ws.send(JSON.stringify({
        type: 'connection_init',
        payload: { authorization: `Bearer ${jar['ws-access-token']}`, user: jar.user },
      }));
    });
    ws.on('message', (data) => {
      const message = JSON.parse(data.toString());
      if (message.type === 'connection_ack') {
        ws.send(JSON.stringify({ id: '1', type: 'subscribe', payload: { query: operations.SubTask, variables: { team: teamId } } }));
        ws.send(JSON.stringify({ type: 'ping' }));
      } else if (message.type === 'pong') {
        resolve(ws);  // the subscription was registered before the pong was written
      } else if (message.type === 'next') {
        const now = performance.now();
        if (delivered === 0) firstAt = now;
        delivered += 1;
        if (delivered === subscribers) {
          lastAt = now;
          onAll();
        }
      } else if (message.type === 'error') {
        reject(new Error(JSON.stringify(message.payload)));
      }
    });
  });
}

const sockets = [];
for (let i = 0; i < subscribers; i += 50) {
  sockets.push(...(await Promise.all(Array.from({ length: Math.min(50, subscribers - i) }, open))));
}

const first = [];
const last = [];
const answered = [];
for (round = 0; round < rounds; round += 1) {
  delivered = 0;
  const all = new Promise((resolve) => { onAll = resolve; });
  const start = performance.now();
  await post(operations.EdiTask, { id: taskId, name: `Fan-out round ${round}` }, cookie);
  answered.push(performance.now() - start);
  await all;
  first.push(firstAt - start);
  last.push(lastAt - start);
  await new Promise((r) => setTimeout(r, 50));
}
for (const ws of sockets) ws.close();

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: Number(at(0.5).toFixed(2)), p90: Number(at(0.9).toFixed(2)), max: Number(sorted.at(-1).toFixed(2)) };
};
process.stdout.write(`${JSON.stringify({ subscribers, rounds, first_ms: stats(first), last_ms: stats(last), http_answer_ms: stats(answered) })}\n`);
process.exit(0);
