// An in-memory stand-in for the workspace server's internal collaboration API, for tests that
// need its calls to fail on purpose. Every token is granted; rooms are tasks.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import * as Y from 'yjs';

export class FakeWorkspace {
  readonly dataDir = mkdtempSync(path.join(tmpdir(), 'qv-fake-'));
  private readonly log = new Map<string, { seq: number; update: string }[]>();
  private readonly snapshots = new Map<string, { state: string; through: number }>();
  private seq = 0;
  private server: Server | null = null;
  port = 0;
  // Share of append calls answered with 500.
  appendFailureRate = 0;
  // Compaction calls (whole or in parts) answered with 413, as a request over the limit is.
  compactFails = false;
  // Calls received, by name.
  readonly calls = new Map<string, number>();
  private readonly parts = new Map<string, string[]>();

  async start(): Promise<void> {
    mkdirSync(path.join(this.dataDir, 'secrets'));
    writeFileSync(path.join(this.dataDir, 'secrets', 'collab-shared-secret'), 'f'.repeat(64));
    this.server = createServer((req, res) => {
      let body = '';
      req.on('data', (chunk: Buffer) => (body += chunk.toString()));
      req.on('end', () => {
        const call = req.url?.split('/').pop() ?? '';
        // The access feed asks for a socket; this stand-in has none to give.
        if (req.method !== 'POST') {
          res.writeHead(404).end('{}');
          return;
        }
        this.calls.set(call, (this.calls.get(call) ?? 0) + 1);
        if (this.compactFails && call.startsWith('compact')) {
          res.writeHead(413).end('{}');
          return;
        }
        if (call === 'append' && Math.random() < this.appendFailureRate) {
          res.writeHead(500).end('{}');
          return;
        }
        res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(this.answer(call, JSON.parse(body))));
      });
    });
    await new Promise<void>((resolve) => this.server!.listen(0, '127.0.0.1', resolve));
    this.port = (this.server.address() as { port: number }).port;
  }

  get apiUrl(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  private answer(
    call: string,
    input: { room: string; updates?: string[]; state?: string; throughSeq?: number; upload?: string; index?: number; data?: string; parts?: number },
  ): unknown {
    const snapshot = this.snapshots.get(input.room);
    const log = this.log.get(input.room) ?? [];
    switch (call) {
      case 'authorize':
        return { access: 'granted', kind: input.room === 'temp' ? 'temp' : 'task', userId: 'u', teamId: 't' };
      case 'load':
        return { kind: 'task', snapshot: snapshot?.state ?? null, throughSeq: snapshot?.through ?? 0, updates: log, seed: null };
      case 'append':
        for (const update of input.updates ?? []) log.push({ seq: ++this.seq, update });
        this.log.set(input.room, log);
        return { seq: this.seq };
      case 'compact-part': {
        const staged = this.parts.get(input.upload!) ?? [];
        staged[input.index!] = input.data!;
        this.parts.set(input.upload!, staged);
        return {};
      }
      case 'compact':
        if (input.upload) {
          const staged = this.parts.get(input.upload) ?? [];
          input.state = Buffer.concat(staged.map((part) => Buffer.from(part, 'base64'))).toString('base64');
        }
        if (!snapshot || snapshot.through <= input.throughSeq!) {
          this.snapshots.set(input.room, { state: input.state!, through: input.throughSeq! });
          this.log.set(input.room, log.filter((u) => u.seq > input.throughSeq!));
        }
        return {};
      default:
        return {};
    }
  }

  stored(room: string): Y.Doc {
    const doc = new Y.Doc();
    const snapshot = this.snapshots.get(room);
    if (snapshot) Y.applyUpdate(doc, Buffer.from(snapshot.state, 'base64'));
    for (const { update } of this.log.get(room) ?? []) Y.applyUpdate(doc, Buffer.from(update, 'base64'));
    return doc;
  }

  async stop(): Promise<void> {
    await new Promise<void>((resolve) => (this.server ? this.server.close(() => resolve()) : resolve()));
    this.server?.closeAllConnections();
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
