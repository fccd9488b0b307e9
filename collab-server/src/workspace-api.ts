// The workspace server's internal collaboration API (see workspace-server/src/collab/
// internal_api.h): the one owner of the database authenticates tokens, authorises rooms and
// keeps room state. Calls carry the shared secret that the workspace server generates into
// <data dir>/secrets/collab-shared-secret; it is read lazily (the server may start after this
// service) and again after a 401 (the file was rotated). It is never logged.
import { randomUUID } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

export type Access = 'granted' | 'unauthenticated' | 'forbidden' | 'not_found';
export type RoomKind = 'temp' | 'task' | 'doc';

export interface Grant {
  access: Access;
  kind?: RoomKind;
  // The room's full name ("task:<id>", "doc:<id>" or "temp"), whatever form the client used.
  room?: string;
  userId?: string;
  teamId?: string;
}

export type Seed = { form: 'yjs'; data: Uint8Array } | { form: 'blocks' | 'text'; data: string } | null;

export interface StoredRoom {
  kind: RoomKind;
  snapshot: Uint8Array | null;
  throughSeq: number;
  updates: { seq: number; update: Uint8Array }[];
  seed: Seed;
}

export class WorkspaceApiError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
  }
}

const toBase64 = (bytes: Uint8Array) => Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength).toString('base64');
const fromBase64 = (text: string) => new Uint8Array(Buffer.from(text, 'base64'));

export class WorkspaceApi {
  private secret: string | null = null;

  constructor(
    private readonly apiUrl: string,
    private readonly dataDir: string,
    // The largest state sent in one call; larger ones go in parts (see compact()).
    private readonly partBytes = 4 * 1024 * 1024,
    private readonly timeoutMs = 10_000,
  ) {}

  private async readSecret(): Promise<string> {
    const text = await readFile(path.join(this.dataDir, 'secrets', 'collab-shared-secret'), 'utf8').catch(() => '');
    const secret = text.split('\n')[0].trim();
    if (secret.length < 32) throw new WorkspaceApiError('the collaboration secret is not there yet', 503);
    return secret;
  }

  private async call(name: string, body: unknown, retried = false): Promise<unknown> {
    this.secret ??= await this.readSecret();
    let res: Response;
    try {
      res = await fetch(`${this.apiUrl}/api/internal/collab/${name}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', authorization: `Bearer ${this.secret}` },
        body: JSON.stringify(body),
        signal: AbortSignal.timeout(this.timeoutMs),
      });
    } catch (error) {
      throw new WorkspaceApiError(`workspace server unreachable (${name}): ${(error as Error).message}`, 503);
    }
    if (res.status === 401 && !retried) {
      this.secret = null;
      return this.call(name, body, true);
    }
    const answer = (await res.json().catch(() => ({}))) as Record<string, unknown>;
    if (!res.ok) {
      throw new WorkspaceApiError(`workspace server answered ${res.status} to ${name}: ${String(answer.error ?? '')}`, res.status);
    }
    return answer;
  }

  // `recheck` asks again for a connection admitted earlier: its token may have expired since,
  // but its session must still stand.
  async authorize(token: string, room: string, recheck = false): Promise<Grant> {
    return (await this.call('authorize', recheck ? { token, room, recheck } : { token, room })) as Grant;
  }

  // Where the feed of access changes is (see access-feed.ts), with the header that opens it.
  async feed(): Promise<{ url: string; authorization: string }> {
    this.secret ??= await this.readSecret();
    return { url: `${this.apiUrl.replace(/^http/, 'ws')}/api/internal/collab/access`, authorization: `Bearer ${this.secret}` };
  }

  // The secret was refused: read it again next time (the file was rotated).
  forgetSecret(): void {
    this.secret = null;
  }

  async load(room: string): Promise<StoredRoom> {
    const raw = (await this.call('load', { room })) as {
      kind: RoomKind;
      snapshot: string | null;
      throughSeq: number;
      updates: { seq: number; update: string }[];
      seed: { form: 'yjs' | 'blocks' | 'text'; data: string } | null;
    };
    let seed: Seed = null;
    if (raw.seed?.form === 'yjs') seed = { form: 'yjs', data: fromBase64(raw.seed.data) };
    else if (raw.seed) seed = { form: raw.seed.form, data: raw.seed.data };
    return {
      kind: raw.kind,
      snapshot: raw.snapshot === null ? null : fromBase64(raw.snapshot),
      throughSeq: raw.throughSeq,
      updates: raw.updates.map((u) => ({ seq: u.seq, update: fromBase64(u.update) })),
      seed,
    };
  }

  async append(room: string, updates: Uint8Array[]): Promise<number> {
    const answer = (await this.call('append', { room, updates: updates.map(toBase64) })) as { seq: number };
    return answer.seq;
  }

  // A state larger than one call may carry is staged in parts first; the room's stored state
  // changes only with the last call, so a compaction cut short leaves the room as it was.
  async compact(room: string, state: Uint8Array, throughSeq: number): Promise<void> {
    if (state.byteLength <= this.partBytes) {
      await this.call('compact', { room, state: toBase64(state), throughSeq });
      return;
    }
    const upload = randomUUID();
    let parts = 0;
    for (let offset = 0; offset < state.byteLength; offset += this.partBytes) {
      const data = toBase64(state.subarray(offset, offset + this.partBytes));
      await this.call('compact-part', { room, upload, index: parts++, data });
    }
    await this.call('compact', { room, upload, parts, throughSeq });
  }

  async seed(room: string, state: Uint8Array): Promise<boolean> {
    return ((await this.call('seed', { room, state: toBase64(state) })) as { stored: boolean }).stored;
  }

  async derived(room: string, description: string, preview: string): Promise<boolean> {
    return ((await this.call('derived', { room, description, preview })) as { written: boolean }).written;
  }
}
