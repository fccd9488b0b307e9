// Reference run for the workspace benchmark: the same operations, the same schema file
// and the same seeded SQLite file, served by graphql-js with resolvers doing the SQL the C++
// resolvers do (sql.js, the SQLite engine compiled to WebAssembly, with the file in memory).
// Prepared statements are kept and reused, and a page of tasks is read with one statement per
// table, as the C++ side does: the SQL is the same on both sides, so the ratio measures the
// GraphQL engines and the SQLite builds rather than two ways of querying.
//
//   node workspace-server/bench/graphql_js_reference.mjs <workspace.sqlite3> <operations.json> [seconds=3] [case]
// `case` (e.g. "GetTasksNew/cached") runs that one case only.
// Prints one JSON line per operation and mode: {"name", "iterations", "us_per_op", "cpu_us_per_op"}.
/* global process, performance -- Node scripts; the shared lint setup gives .mjs files no Node globals */
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { randomBytes, createHash } from 'node:crypto';

const require = createRequire(import.meta.url);
const { buildSchema, execute, graphql, parse, validate } = require('graphql');
const initSqlJs = require('sql.js');

const here = path.dirname(fileURLToPath(import.meta.url));
const [dbFile, opsFile, secondsArg, onlyCase] = process.argv.slice(2);
if (!dbFile || !opsFile) {
  process.stderr.write('usage: graphql_js_reference.mjs <workspace.sqlite3> <operations.json> [seconds] [case]\n');
  process.exit(2);
}
const seconds = Number(secondsArg ?? 3);
const operations = JSON.parse(readFileSync(opsFile, 'utf8'));
const schema = buildSchema(readFileSync(path.join(here, '../schema/schema.graphql'), 'utf8'));

// The seeded file is in WAL mode and fully checkpointed; an in-memory engine has no WAL, so the
// header is set back to the rollback journal (bytes 18 and 19), which is valid for such a file.
const bytes = new Uint8Array(readFileSync(dbFile));
bytes[18] = 1;
bytes[19] = 1;
const SQL = await initSqlJs();
const db = new SQL.Database(bytes);
db.run('PRAGMA foreign_keys = ON');

const statements = new Map();
function stmt(sql) {
  let s = statements.get(sql);
  if (!s) {
    s = db.prepare(sql);
    statements.set(sql, s);
  }
  return s;
}
function rows(sql, params = []) {
  const s = stmt(sql);
  s.bind(params);
  const out = [];
  while (s.step()) out.push(s.get());
  s.reset();
  return out;
}
const one = (sql, params) => rows(sql, params)[0];
const run = (sql, params) => {
  const s = stmt(sql);
  s.run(params);
  s.reset();
};

// --- access, as the C++ resolvers decide it -------------------------------------------------
function currentTeam(userId) {
  const user = one('SELECT team_id, deleted_at FROM users WHERE id = ?', [userId]);
  if (!user || user[1] !== null || !user[0]) return '';
  const active = one('SELECT 1 FROM team_members WHERE team_id = ? AND user_id = ? AND active = 1', [user[0], userId]);
  return active ? user[0] : '';
}
function spaceForViewer(projectId, userId) {
  const space = one('SELECT id, team_id, name FROM projects WHERE id = ? AND deleted_at IS NULL', [projectId]);
  if (!space || space[1] !== currentTeam(userId)) return null;
  return one('SELECT 1 FROM project_members WHERE project_id = ? AND user_id = ?', [projectId, userId]) ? space : null;
}

// --- per-viewer chat fields, with the SQL of the C++ read marks ------------------------------
// graphql-js calls a record's function-valued member as that field's resolver.
const SEEN_SQL = {
  project: 'SELECT chat_seen_at FROM project_members WHERE project_id = ?2 AND user_id = ?3',
  task: "SELECT seen_at FROM chat_reads WHERE chat_kind = 'task' AND chat_id = ?2 AND user_id = ?3",
};
const unreadSql = (kind) =>
  'SELECT COUNT(*) FROM messages WHERE chat_kind = ?1 AND chat_id = ?2 AND author_id <> ?3 ' +
  "AND deleted_at IS NULL AND type NOT IN ('Activity', 'videoactivity') AND created_at > COALESCE((" + SEEN_SQL[kind] + "), '')";
const unreadOf = (kind, chatId) => (_args, ctx) => one(unreadSql(kind), [kind, chatId, ctx.viewer.userId])[0];
const lastMessageOf = (kind, chatId) => () =>
  one(
    'SELECT MAX(created_at) FROM messages WHERE chat_kind = ?1 AND chat_id = ?2 AND deleted_at IS NULL ' +
      "AND type NOT IN ('Activity', 'videoactivity')",
    [kind, chatId],
  )[0];

// --- records ---------------------------------------------------------------------------------
const TASK_COLUMNS =
  "SELECT t.id, t.project_id, t.id_code, t.name, t.description, t.yjs_state, t.preview, t.color, t.logo, t.cover, " +
  't.state_id, s.value, s.icon, s.position, t.sprint_id, t.author_id, t.priority, t.deadline, ' +
  't.length_minutes, t.length_hours, t.length_days, t.length_weeks, t.position_section, t.position_duedate, ' +
  't.position_asignee, t.user_position, t.parent_id, pt.name, t.recurrent_frequency, t.recurrent_amount, ' +
  't.completed_at, t.is_template, t.created_at, t.updated_at, t.deleted_at ' +
  'FROM tasks t LEFT JOIN states s ON s.id = t.state_id LEFT JOIN tasks pt ON pt.id = t.parent_id ' +
  'WHERE t.id IN (SELECT value FROM json_each(?))';
const IN_PAGE = 'IN (SELECT value FROM json_each(?))';

// task_id → rows of one relation table, for a whole page.
function byTask(sql, list, shape) {
  const out = new Map();
  for (const r of rows(sql, [list])) {
    if (!out.has(r[0])) out.set(r[0], []);
    out.get(r[0]).push(shape(r));
  }
  return out;
}

function taskRecords(ids) {
  if (ids.length === 0) return [];
  const list = JSON.stringify(ids);
  const found = new Map(rows(TASK_COLUMNS, [list]).map((q) => [q[0], q]));
  const ref = (r) => ({ id: r[1] });
  const users = byTask(`SELECT task_id, user_id FROM task_assignees WHERE task_id ${IN_PAGE} ORDER BY task_id, user_id`, list, ref);
  const followers = byTask(`SELECT task_id, user_id FROM task_followers WHERE task_id ${IN_PAGE} ORDER BY task_id, user_id`, list, ref);
  const tags = byTask(`SELECT task_id, tag_id FROM task_tags WHERE task_id ${IN_PAGE} ORDER BY task_id, tag_id`, list, ref);
  const files = byTask(`SELECT task_id, file_id FROM task_files WHERE task_id ${IN_PAGE} ORDER BY task_id, position`, list, ref);
  const entries = byTask(
    `SELECT task_id, id, duration, start_time, description, user_id, created_at FROM time_entries WHERE task_id ${IN_PAGE} ` +
      'ORDER BY task_id, start_time, id',
    list,
    (r) => ({ id: r[1], duration: r[2], startTime: r[3], description: r[4], user: { id: r[5] }, createdAt: r[6] }),
  );
  return ids.filter((id) => found.has(id)).map((id) => {
    const q = found.get(id);
    const times = entries.get(id) ?? [];
    return {
      id: q[0], project: { id: q[1] }, idCode: q[2], name: q[3], letter: [...q[3]].slice(0, 2).join(''),
      description: q[4], yjsState: q[5], preview: q[6], color: q[7], logo: q[8], cover: q[9],
      stateProject: q[10] === null ? null : { id: q[10], value: q[11], icon: q[12], position: q[13] },
      sprint: q[14] === null ? null : { id: q[14] }, author: q[15] === null ? null : { id: q[15] },
      priority: q[16], deadline: q[17],
      positionSection: q[22], positionDuedate: q[23], positionAsignee: q[24], userPosition: q[25],
      parentTask: q[26] === null ? null : { id: q[26], name: q[27] },
      recurrentFrequency: q[28], recurrentAmount: q[29], completedAt: q[30], isTemplate: q[31] !== 0,
      createdAt: q[32], updatedAt: q[33], deletedAt: q[34], unread: unreadOf('task', q[0]), lastMessage: lastMessageOf('task', q[0]),
      updated: null,
      users: users.get(id) ?? [], followers: followers.get(id) ?? [], tags: tags.get(id) ?? [], files: files.get(id) ?? [],
      trackingTimes: times,
      totalTrackedTime: times.reduce((sum, e) => sum + e.duration, 0),
    };
  });
}
const taskRecord = (id) => taskRecords([id])[0] ?? null;

function spaceRecord(id, viewer) {
  const q = one('SELECT id, name, description, is_personal, logo, color, key, created_at, deleted_at, type, team_id FROM projects WHERE id = ?', [id]);
  if (!q) return null;
  const members = rows(
    "SELECT u.id, pm.is_auth AND u.verified, u.firstname, u.lastname, u.profile_img, u.email, pm.position, pm.chat_seen_at " +
      'FROM project_members pm JOIN users u ON u.id = pm.user_id WHERE pm.project_id = ? AND u.deleted_at IS NULL ORDER BY pm.joined_at, u.id',
    [id],
  );
  const own = members.find((m) => m[0] === viewer);
  return {
    id: q[0], name: q[1], description: q[2], isPersonal: q[3] !== 0, logo: q[4], color: q[5], key: q[6],
    unread: unreadOf('project', q[0]), lastMessage: lastMessageOf('project', q[0]), createdAt: q[7], deletedAt: q[8],
    position: own ? own[6] : 0, updated: own ? own[7] : null,
    users: members.map((m) => ({ id: m[0], isAuth: m[1] !== 0, firstname: m[2], lastname: m[3], profileImg: m[4], email: m[5] })),
  };
}

// --- root fields -----------------------------------------------------------------------------
function getTasksNew(args, ctx) {
  const me = ctx.viewer.userId;
  const team = currentTeam(me);
  if (!team) throw new Error('Not allowed');
  if (!spaceForViewer(args.project, me)) throw new Error('Not allowed');
  const params = [args.project];
  let sql = 'SELECT t.id FROM tasks t WHERE t.deleted_at IS NULL AND t.is_template = 0 AND t.state_id IS NOT NULL AND t.project_id IN (?)';
  if (args.stateProject) {
    sql += ' AND t.state_id = ?';
    params.push(args.stateProject);
  }
  sql += ' ORDER BY COALESCE(t.position_section, 1) ASC, t.id ASC LIMIT CAST(? AS INTEGER) OFFSET CAST(? AS INTEGER)';
  params.push(String(Math.min(args.first ?? 50, 1000)), String(args.skip ?? 0));
  return taskRecords(rows(sql, params).map((r) => r[0]));
}

function getProjects(_args, ctx) {
  const me = ctx.viewer.userId;
  const team = currentTeam(me);
  if (!team) return [];
  const ids = rows(
    'SELECT p.id FROM projects p JOIN project_members pm ON pm.project_id = p.id AND pm.user_id = ? ' +
      "WHERE p.team_id = ? AND p.deleted_at IS NULL AND COALESCE(p.type, '') <> 'template' AND (p.is_personal = 0 OR p.author_id = ?) " +
      'ORDER BY pm.position = 0, pm.position, p.is_personal DESC, p.created_at, p.id',
    [me, team, me],
  );
  return ids.map((r) => spaceRecord(r[0], me));
}

function setTask(args, ctx) {
  const me = ctx.viewer.userId;
  const digest = createHash('sha256').update(`${me}\n${JSON.stringify(args)}`).digest('hex');
  const id = args.id ?? randomBytes(12).toString('hex');
  db.run('BEGIN IMMEDIATE');
  try {
    if (one('SELECT id FROM tasks WHERE id = ?', [id])) throw new Error('A task with this id already exists');
    const team = currentTeam(me);
    if (!team || !spaceForViewer(args.project, me)) throw new Error('Not allowed');
    if (!one('SELECT 1 FROM states WHERE id = ? AND project_id = ? AND deleted_at IS NULL', [args.stateProject, args.project])) {
      throw new Error('The state must belong to the task\'s space');
    }
    const code = String(one('UPDATE projects SET last_code = last_code + 1 WHERE id = ? RETURNING last_code', [args.project])[0]);
    const now = new Date().toISOString();
    run('INSERT INTO tasks (id, project_id, id_code, name, state_id, author_id, created_at, updated_at, create_digest) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [id, args.project, code, args.name, args.stateProject, me, now, now, digest]);
    run('UPDATE tasks SET priority = ?, position_section = ? WHERE id = ?', [args.priority ?? null, args.positionSection ?? null, id]);
    for (const user of args.users ?? []) {
      if (!one('SELECT 1 FROM project_members WHERE project_id = ? AND user_id = ?', [args.project, user])) throw new Error('Not allowed');
      run('INSERT INTO task_assignees (task_id, user_id) VALUES (?, ?)', [id, user]);
      run('INSERT OR IGNORE INTO task_followers (task_id, user_id) VALUES (?, ?)', [id, user]);
    }
    for (const tag of args.tags ?? []) {
      if (!one('SELECT 1 FROM tags WHERE id = ? AND project_id = ? AND deleted_at IS NULL', [tag, args.project])) throw new Error('Not allowed');
      run('INSERT INTO task_tags (task_id, tag_id) VALUES (?, ?)', [id, tag]);
    }
    run('INSERT OR IGNORE INTO task_followers (task_id, user_id) VALUES (?, ?)', [id, me]);
    const states = rows('SELECT id, value FROM states WHERE project_id = ? AND deleted_at IS NULL ORDER BY position', [args.project]);
    const done = states.find((s) => /^(done|completed?|finished)$/i.test(s[1])) ?? states[states.length - 1];
    if (done && done[0] === args.stateProject) run('UPDATE tasks SET completed_at = ? WHERE id = ?', [now, id]);
    db.run('COMMIT');
  } catch (error) {
    db.run('ROLLBACK');
    throw error;
  }
  // The C++ side also publishes the record to the bus (no subscribers here): one record read.
  taskRecord(id);
  return taskRecord(id);
}

// A message in a space's chat, as the chats resolvers write and read it.
function messageRecord(id) {
  const q = one(
    'SELECT id, team_id, chat_kind, chat_id, author_id, type, body, entities, file_id, parent_id, created_at, deleted_at ' +
      'FROM messages WHERE id = ?',
    [id],
  );
  if (!q) return null;
  const [, team, kind, chat] = q;
  let entities = [];
  try {
    const parsed = JSON.parse(q[7]);
    if (Array.isArray(parsed)) entities = parsed;
  } catch {
    entities = [];
  }
  const task = kind === 'task' ? one('SELECT id, name, logo, color FROM tasks WHERE id = ?', [chat]) : null;
  const parent = q[9] === null ? null : one('SELECT id, body, author_id FROM messages WHERE id = ?', [q[9]]);
  return {
    id: q[0], body: q[6], type: q[5], author: { id: q[4] }, file: q[8] === null ? null : { id: q[8] },
    privat: kind === 'privat' ? { id: chat } : null, project: kind === 'project' ? { id: chat } : null,
    task: task ? { id: task[0], name: task[1], logo: task[2], color: task[3] } : null, meetingroom: null, entities,
    reactions: rows('SELECT id, emoji, user_id, created_at FROM reactions WHERE message_id = ? ORDER BY created_at, rowid', [id])
      .map((r) => ({ id: r[0], emoji: r[1], user: { id: r[2] }, message: { id }, createdAt: r[3], deletedAt: null })),
    parent: parent ? { id: parent[0], body: parent[1], author: { id: parent[2] } } : null, parentId: q[9],
    replies: rows('SELECT id, created_at FROM messages WHERE parent_id = ? AND deleted_at IS NULL ORDER BY created_at, rowid', [id])
      .map((r) => ({ id: r[0], createdAt: r[1] })),
    createdAt: q[10], deletedAt: q[11], team,
  };
}

function setMessage(args, ctx) {
  const me = ctx.viewer.userId;
  const id = args.id ?? randomBytes(12).toString('hex');
  if (!/^[A-Za-z0-9_-]{1,64}$/.test(id)) throw new Error('Invalid message id');
  const body = args.body ?? '';
  if (/^[ \n\r\t]*$/.test(body)) throw new Error('A message needs some text');
  const type = !args.type || args.type === 'text' ? 'text' : args.type;
  if (!['text', 'file', 'recording'].includes(type)) throw new Error('Unknown message type');
  if (!args.project) throw new Error('Name exactly one chat');
  const digest = createHash('sha256').update(`${me}\n${JSON.stringify(args)}`).digest('hex');
  db.run('BEGIN IMMEDIATE');
  try {
    const space = spaceForViewer(args.project, me);
    if (!space) throw new Error('Chat not found');
    if (one('SELECT id, author_id, create_digest FROM messages WHERE id = ?', [id])) throw new Error('A message with this id already exists');
    run('INSERT INTO messages (id, team_id, chat_kind, chat_id, author_id, type, body, entities, file_id, parent_id, create_digest, created_at) ' +
      "VALUES (?, ?, 'project', ?, ?, ?, ?, ?, NULL, NULL, ?, ?)",
    [id, space[1], args.project, me, type, body, JSON.stringify(args.entities ?? []), digest, new Date().toISOString()]);
    db.run('COMMIT');
  } catch (error) {
    db.run('ROLLBACK');
    throw error;
  }
  // The C++ side publishes the record with its audience (no subscribers here).
  messageRecord(id);
  rows('SELECT user_id FROM project_members WHERE project_id = ? ORDER BY user_id', [args.project]);
  return messageRecord(id);
}

const rootValue = { getTasksNew, getProjects, setMessage, setTask };

// --- the run ---------------------------------------------------------------------------------
const ids = {
  userId: one("SELECT id FROM users WHERE email = 'bench@quorvane.local'")[0],
};
ids.teamId = one('SELECT team_id FROM users WHERE id = ?', [ids.userId])[0];
ids.spaceId = one("SELECT id FROM projects WHERE team_id = ? AND name = 'Bench'", [ids.teamId])[0];
ids.states = rows('SELECT id FROM states WHERE project_id = ? ORDER BY position', [ids.spaceId]).map((r) => r[0]);
ids.tag = one('SELECT id FROM tags WHERE project_id = ? AND is_sprint = 0 ORDER BY created_at', [ids.spaceId])[0];
const contextValue = { viewer: { userId: ids.userId, teamId: ids.teamId } };

// Client-chosen ids: a random part per process and the request count, as on the C++ side.
const runTag = randomBytes(2).toString('hex');
let counter = 0;
function variablesFor(name) {
  counter += 1;
  if (name === 'GetTasksNew') return { project: ids.spaceId, first: 50, skip: 0 };
  if (name === 'SetMessage') {
    return { id: `cjsm${runTag}${counter.toString(16)}`, body: `Benchmark message ${counter}`, project: ids.spaceId, type: 'text' };
  }
  if (name === 'SetTask') {
    return {
      id: `cjs${runTag}${counter.toString(16)}`, name: `Benchmark task ${counter}`, project: ids.spaceId,
      stateProject: ids.states[1], users: [ids.userId], positionSection: -counter, tags: [ids.tag], priority: 2,
    };
  }
  return {};
}

async function measure(name, mode) {
  const source = operations[name];
  const document = parse(source);
  if (validate(schema, document).length) throw new Error(`${name} does not validate`);
  // The body put together from its parts, as the C++ side does: serialising the document is
  // the client's work. Like the server, the request is read from JSON text and the answer
  // leaves as JSON text.
  const query = JSON.stringify(source);
  const openQuery = `{"query":${query.slice(0, -1)}`;
  const afterQuery = `","operationName":${JSON.stringify(name)},"variables":`;
  const once = async () => {
    const variableValues = variablesFor(name);
    const comment = mode === 'uncached' ? `\\n# ${counter}` : '';
    const body = JSON.parse(`${openQuery}${comment}${afterQuery}${JSON.stringify(variableValues)}}`);
    const result = mode === 'uncached'
      ? await graphql({ schema, source: body.query, rootValue, contextValue, variableValues: body.variables, operationName: name })
      : await execute({ schema, document, rootValue, contextValue, variableValues: body.variables, operationName: name });
    if (result.errors) throw new Error(`${name}: ${result.errors[0].message}`);
    return JSON.stringify(result);
  };
  if (process.env.QV_BENCH_PRINT) process.stderr.write(`${name}/${mode}: ${(await once()).slice(0, 1500)}\n`);
  // A process that runs one case has warmed nothing else: give the JIT as long as the case.
  const warmUntil = performance.now() + (onlyCase ? seconds * 1000 : 500);
  while (performance.now() < warmUntil) await once();
  let iterations = 0;
  const start = performance.now();
  const cpuStart = process.cpuUsage();
  const end = start + seconds * 1000;
  while (performance.now() < end) {
    await once();
    iterations += 1;
  }
  const usPerOp = ((performance.now() - start) * 1000) / iterations;
  // Processor time of the whole process (its collector threads included), comparable with the
  // C++ side's CPU time on a shared machine where wall time depends on the neighbours.
  const cpu = process.cpuUsage(cpuStart);
  const cpuUsPerOp = (cpu.user + cpu.system) / iterations;
  process.stdout.write(`${JSON.stringify({
    name: `${name}/${mode}`, iterations, us_per_op: Number(usPerOp.toFixed(2)), cpu_us_per_op: Number(cpuUsPerOp.toFixed(2)),
  })}\n`);
}

for (const name of ['GetTasksNew', 'GetProjects', 'SetMessage', 'SetTask']) {
  for (const mode of ['uncached', 'cached']) {
    if (!onlyCase || onlyCase === `${name}/${mode}`) await measure(name, mode);
  }
}
