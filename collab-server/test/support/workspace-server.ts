// The real workspace server for tests: the binary on free loopback ports over a fresh data
// folder, fixture rows written straight into its database with the sqlite3 shell (the server
// has no documents domain to create them through yet), and access tokens minted with the
// folder's session key as the server itself signs them.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { createHmac } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const repoRoot = path.resolve(import.meta.dirname, '..', '..', '..');

// QV_SERVER_BINARY picks another build than the one `make test` builds.
export const serverBinary =
  process.env.QV_SERVER_BINARY ?? path.join(repoRoot, 'build', 'workspace-server', 'quorvane-workspace-server');

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

export class WorkspaceServer {
  private child: ChildProcess | null = null;

  private constructor(
    readonly dataDir: string,
    readonly apiPort: number,
    // More command-line settings, e.g. a lower request limit.
    private readonly extraArgs: string[],
  ) {}

  get apiUrl(): string {
    return `http://127.0.0.1:${this.apiPort}`;
  }

  static async start(extraArgs: string[] = []): Promise<WorkspaceServer> {
    if (!existsSync(serverBinary)) {
      throw new Error(`no workspace server binary at ${serverBinary} (build it, or set QV_SERVER_BINARY)`);
    }
    const server = new WorkspaceServer(mkdtempSync(path.join(tmpdir(), 'qv-collab-')), await freePort(), extraArgs);
    await server.restart();
    return server;
  }

  // Starts the binary again on the same port and folder (after stop()).
  async restart(): Promise<void> {
    const child = spawn(
      serverBinary,
      ['--web-port', '0', '--storage-port', '0', '--api-port', String(this.apiPort), '--data-dir', this.dataDir,
       '--web-root', this.dataDir, '--log-level', 'warn', ...this.extraArgs],
      { stdio: ['ignore', 'ignore', 'inherit'] },
    );
    this.child = child;
    const deadline = Date.now() + 60_000;
    while (Date.now() < deadline) {
      if (child.exitCode !== null) throw new Error(`workspace server exited with ${child.exitCode}`);
      const ok = await fetch(`${this.apiUrl}/healthz`).then((r) => r.ok).catch(() => false);
      if (ok) return;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error('workspace server did not start');
  }

  async stop(): Promise<void> {
    const child = this.child;
    this.child = null;
    if (!child || child.exitCode !== null) return;
    await new Promise<void>((resolve) => {
      child.once('exit', () => resolve());
      child.kill('SIGTERM');
    });
  }

  async dispose(): Promise<void> {
    await this.stop();
    rmSync(this.dataDir, { recursive: true, force: true });
  }

  sql(statements: string): string {
    return execFileSync('sqlite3', ['-cmd', '.timeout 5000', path.join(this.dataDir, 'workspace.sqlite3'), statements], {
      encoding: 'utf8',
    }).trim();
  }

  // An access token as the server issues them: base64url JSON claims, '.', HMAC-SHA256. It
  // belongs to the user's one session (`session-<user>`), created here when missing.
  token(userId: string, teamId: string, lifetimeSeconds = 600): string {
    const session = `session-${userId}`;
    this.sql(`INSERT OR IGNORE INTO session_families (id, user_id, created_at) VALUES ('${session}', '${userId}', 'now');`);
    const key = readFileSync(path.join(this.dataDir, 'secrets', 'session-key'), 'utf8').split('\n')[0];
    const claims = { u: userId, t: teamId, f: session, exp: Math.floor(Date.now() / 1000) + lifetimeSeconds };
    const body = Buffer.from(JSON.stringify(claims)).toString('base64url');
    return `${body}.${createHmac('sha256', key).update(body).digest('base64url')}`;
  }

  // Team A (users ada, bob; space s1 with both; task t1, documents) and team B (carl, space
  // s2, task t2).
  seedTeams(): void {
    this.sql(`
      INSERT INTO teams (id, name, owner_id, created_at) VALUES ('teamA', 'A', 'ada', 'now'), ('teamB', 'B', 'carl', 'now');
      INSERT INTO users (id, email, created_at) VALUES ('ada', 'ada@x', 'now'), ('bob', 'bob@x', 'now'), ('carl', 'carl@x', 'now');
      INSERT INTO team_members (team_id, user_id, role, active) VALUES ('teamA', 'ada', 'owner', 1), ('teamA', 'bob', 'member', 1),
        ('teamB', 'carl', 'owner', 1);
      INSERT INTO projects (id, team_id, name, created_at, updated_at) VALUES ('s1', 'teamA', 'S1', 'now', 'now'),
        ('s2', 'teamB', 'S2', 'now', 'now');
      INSERT INTO project_members (project_id, user_id, is_auth, joined_at) VALUES ('s1', 'ada', 1, 'now'), ('s1', 'bob', 1, 'now'),
        ('s2', 'carl', 1, 'now');
      INSERT INTO tasks (id, project_id, name, created_at, updated_at) VALUES ('t1', 's1', 'T1', 'now', 'now'),
        ('t2', 's2', 'T2', 'now', 'now');
    `);
  }

  addTask(id: string, yjsStateBase64: string | null = null): void {
    const state = yjsStateBase64 === null ? 'NULL' : `'${yjsStateBase64}'`;
    this.sql(`INSERT INTO tasks (id, project_id, name, yjs_state, created_at, updated_at) VALUES ('${id}', 's1', 'T', ${state}, 'now', 'now');`);
  }

  addDoc(id: string, description: string | null = null): void {
    const text = description === null ? 'NULL' : `'${description.replaceAll("'", "''")}'`;
    this.sql(`INSERT INTO docs (id, team_id, project_id, title, description, created_at, updated_at) VALUES ('${id}', 'teamA', 's1', 'D', ${text}, 'now', 'now');`);
  }
}
