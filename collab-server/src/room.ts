// One collaboration room: the shared document, the presence of its connections, and for a
// task's or document's room the way its changes reach storage.
//
// Durability: a change is applied to the room's document, then appended to the workspace
// server's log, and only then sent to the other connections. A change that was seen by anyone
// else is therefore stored. When storage fails the room is reset: every connection is closed
// and the next one loads the stored state again; clients still hold the unstored changes and
// send them back with their next synchronisation. Compaction only folds what is stored already,
// so when it fails the room carries on and tries again later.
//
// Size: a room's document may not grow past maxDocumentBytes (encoded). An update that would
// take it further is refused before it is applied, and its connection closed (1009); the room
// and everyone else in it carry on.
import {
  Awareness,
  applyAwarenessUpdate,
  encodeAwarenessUpdate,
  removeAwarenessStates,
} from 'y-protocols/awareness';
import type { WebSocket } from 'ws';
import * as Y from 'yjs';

import { AwarenessOwners } from './awareness-guard.js';
import { deriveFields, stateFromDescription } from './document-form.js';
import { errorText, log } from './log.js';
import { awarenessMessage, permissionDenied, readMessage, syncStep1, syncStep2, syncUpdate } from './messages.js';
import type { RoomKind, WorkspaceApi } from './workspace-api.js';

export interface RoomOptions {
  compactEvery: number;
  maxDocumentBytes: number;
  // The most update bytes appended in one call.
  partBytes: number;
  derivedDelayMs: number;
  derivedMaxDelayMs: number;
}

// WebSocket close codes this service uses.
export const CLOSE_INVALID_DATA = 1007;
export const CLOSE_TOO_LARGE = 1009;
export const CLOSE_STORAGE_FAILED = 1011;
export const CLOSE_GOING_AWAY = 1001;
// The connection's sign-in ended (signed out, password changed, account removed), or it lost
// access to the room's record (left the team or the space).
export const CLOSE_SESSION_ENDED = 4401;
export const CLOSE_ACCESS_LOST = 4403;

// Origin of changes that come from storage: they are neither stored again nor sent on.
const FROM_STORAGE = Symbol('storage');

interface PendingChange {
  update: Uint8Array;
  origin: unknown;
}

export class Room {
  readonly doc = new Y.Doc();
  readonly awareness: Awareness;
  private readonly connections = new Set<WebSocket>();
  private readonly owners = new AwarenessOwners<WebSocket>();
  private pending: PendingChange[] = [];
  private storing: Promise<void> | null = null;
  private lastSeq = 0;
  private appendedSinceCompaction = 0;
  // Appends after which the next compaction is tried (later after one failed).
  private compactAfter: number;
  // An upper bound of the encoded document's size: exact after loading and compacting, plus
  // the size of every update applied since.
  private sizeBound = 0;
  private derivedTimer: NodeJS.Timeout | null = null;
  private firstUnwrittenAt: number | null = null;
  private deriving: Promise<void> | null = null;
  private holds = 0;
  private closed = false;

  constructor(
    readonly name: string,
    readonly kind: RoomKind,
    private readonly api: WorkspaceApi,
    private readonly options: RoomOptions,
    // Called once the room has closed (unloaded or reset), so the registry forgets it.
    private readonly onClosed: (room: Room) => void = () => {},
  ) {
    this.compactAfter = options.compactEvery;
    this.awareness = new Awareness(this.doc);
    // The service itself has no presence.
    this.awareness.setLocalState(null);
    this.doc.on('update', (update: Uint8Array, origin: unknown) => this.changed(update, origin));
    this.awareness.on('update', ({ added, updated, removed }: Record<string, number[]>) => {
      // Renewals are sent as well: a lone editor's own echo is what keeps its socket alive.
      const ids = added.concat(updated, removed);
      const message = awarenessMessage(encodeAwarenessUpdate(this.awareness, ids));
      for (const ws of this.connections) send(ws, message);
    });
  }

  get persisted(): boolean {
    return this.kind !== 'temp';
  }
  get isClosed(): boolean {
    return this.closed;
  }
  get connectionCount(): number {
    return this.connections.size;
  }

  // Loads the stored state; a room with none starts from its record's seed, stored first so
  // that it is seeded once even when two services or two loads race.
  async load(): Promise<void> {
    if (!this.persisted) return;
    await this.loadStored();
    this.sizeBound = Y.encodeStateAsUpdate(this.doc).byteLength;
  }

  private async loadStored(): Promise<void> {
    for (let attempt = 0; attempt < 2; attempt++) {
      const stored = await this.api.load(this.name);
      if (stored.snapshot) this.applyStored(stored.snapshot, 'snapshot');
      for (const { update, seq } of stored.updates) this.applyStored(update, `update ${seq}`);
      this.lastSeq = Math.max(stored.throughSeq, stored.updates.at(-1)?.seq ?? 0);
      this.appendedSinceCompaction = stored.updates.length;
      if (!stored.seed) return;
      const seedState = await this.seedState(stored.seed);
      if (seedState === null) return;
      if (await this.api.seed(this.name, seedState)) {
        this.applyStored(seedState, 'seed');
        // The record's description becomes block JSON and gets its preview.
        this.scheduleDerived();
        return;
      }
      // Someone stored state meanwhile: load that instead.
    }
  }

  private async seedState(seed: NonNullable<Awaited<ReturnType<WorkspaceApi['load']>>['seed']>): Promise<Uint8Array | null> {
    try {
      if (seed.form === 'yjs') {
        Y.decodeUpdate(seed.data);
        return seed.data;
      }
      return await stateFromDescription(seed.form, seed.data);
    } catch (error) {
      if (seed.form === 'blocks') {
        // Block JSON that does not read: its text still does. Starting the room empty would let
        // the first edit overwrite the stored description with nothing of it.
        log('warn', 'collab.seed_kept_as_text', { room: this.name, error: errorText(error) });
        try {
          return await stateFromDescription('text', seed.data);
        } catch (asText) {
          log('warn', 'collab.seed_unusable', { room: this.name, error: errorText(asText) });
          return null;
        }
      }
      log('warn', 'collab.seed_unusable', { room: this.name, error: errorText(error) });
      return null;
    }
  }

  private applyStored(update: Uint8Array, what: string): void {
    try {
      Y.applyUpdate(this.doc, update, FROM_STORAGE);
    } catch (error) {
      // Kept in storage as it is; the rest of the room still loads.
      log('error', 'collab.stored_update_unreadable', { room: this.name, what, error: errorText(error) });
    }
  }

  // Never throws: everything is in the log already, so a failed compaction is only retried
  // after another compactEvery appends.
  async compactIfDue(): Promise<void> {
    if (!this.persisted || this.closed || this.appendedSinceCompaction < this.compactAfter) return;
    try {
      await this.compact();
      this.compactAfter = this.options.compactEvery;
    } catch (error) {
      log('warn', 'collab.compaction_failed', { room: this.name, error: errorText(error) });
      this.compactAfter = this.appendedSinceCompaction + this.options.compactEvery;
    }
  }

  // Keeps the room from unloading while a connection is being set up.
  hold(): void {
    this.holds++;
  }
  release(): void {
    this.holds--;
    this.unloadIfIdle();
  }

  join(ws: WebSocket): void {
    this.connections.add(ws);
    ws.on('message', (data: Buffer, isBinary: boolean) => {
      if (!isBinary) return;  // the protocol is binary only
      this.receive(ws, new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
    });
    ws.on('close', () => this.leave(ws));
    // ws closes the connection itself on a protocol error (1002, 1009 …); the listener only
    // keeps the error from ending the process.
    ws.on('error', () => {});
    send(ws, syncStep1(this.doc));
    const present = Array.from(this.awareness.getStates().keys());
    if (present.length > 0) send(ws, awarenessMessage(encodeAwarenessUpdate(this.awareness, present)));
  }

  private receive(ws: WebSocket, data: Uint8Array): void {
    if (!this.connections.has(ws)) return;
    try {
      const message = readMessage(data);
      switch (message.type) {
        case 'step1':
          send(ws, syncStep2(this.doc, message.stateVector));
          break;
        case 'update':
          // Decoded in full before anything is applied, so a malformed update changes nothing.
          Y.decodeUpdate(message.update);
          if (!this.admits(message.update)) {
            this.refuseTooLarge(ws);
            return;
          }
          Y.applyUpdate(this.doc, message.update, ws);
          break;
        case 'awareness': {
          const admitted = this.owners.admit(ws, message.update);
          if (admitted) applyAwarenessUpdate(this.awareness, admitted, ws);
          break;
        }
        case 'queryAwareness':
          send(ws, awarenessMessage(encodeAwarenessUpdate(this.awareness, Array.from(this.awareness.getStates().keys()))));
          break;
        case 'other':
          break;
      }
    } catch (error) {
      log('warn', 'collab.message_refused', { room: this.name, error: errorText(error) });
      ws.close(CLOSE_INVALID_DATA, 'undecodable message');
      this.leave(ws);
    }
  }

  // Whether the document stays within its size limit with `update` applied. Far from the limit
  // the bound decides; close to it, the size the document would have is measured on a copy.
  private admits(update: Uint8Array): boolean {
    const limit = this.options.maxDocumentBytes;
    if (this.sizeBound + update.byteLength <= limit) {
      this.sizeBound += update.byteLength;
      return true;
    }
    const probe = new Y.Doc();
    try {
      Y.applyUpdate(probe, Y.encodeStateAsUpdate(this.doc));
      Y.applyUpdate(probe, update);
      const size = Y.encodeStateAsUpdate(probe).byteLength;
      if (size > limit) return false;
      this.sizeBound = size;
      return true;
    } finally {
      probe.destroy();
    }
  }

  private refuseTooLarge(ws: WebSocket): void {
    log('warn', 'collab.document_too_large', { room: this.name, limit: this.options.maxDocumentBytes });
    send(ws, permissionDenied('document size limit reached'));
    ws.close(CLOSE_TOO_LARGE, 'document size limit reached');
    this.leave(ws);
  }

  private leave(ws: WebSocket): void {
    if (!this.connections.delete(ws)) return;
    const ids = this.owners.release(ws);
    if (ids.length > 0) removeAwarenessStates(this.awareness, ids, null);
    this.unloadIfIdle();
  }

  private changed(update: Uint8Array, origin: unknown): void {
    if (origin === FROM_STORAGE) return;
    if (!this.persisted) {
      for (const ws of this.connections) if (ws !== origin) send(ws, syncUpdate(update));
      return;
    }
    this.pending.push({ update, origin });
    this.storing ??= this.store();
    this.scheduleDerived();
  }

  // Appends what is pending in batches, one call at a time, then sends each change on.
  // Changes that arrive while a call is out (compaction included) are taken by the next round.
  private async store(): Promise<void> {
    try {
      while (this.pending.length > 0 && !this.closed) {
        const batch = this.takeBatch();
        const merged = batch.length === 1 ? batch[0].update : Y.mergeUpdates(batch.map((c) => c.update));
        this.lastSeq = await this.api.append(this.name, [merged]);
        this.appendedSinceCompaction++;
        for (const change of batch) {
          const message = syncUpdate(change.update);
          for (const ws of this.connections) if (ws !== change.origin) send(ws, message);
        }
        if (this.pending.length === 0 && !this.closed) await this.compactIfDue();
      }
    } catch (error) {
      this.reset(error);
    } finally {
      this.storing = null;
    }
  }

  // The pending changes that fit one append call (at least one).
  private takeBatch(): PendingChange[] {
    let bytes = this.pending[0].update.byteLength;
    let count = 1;
    while (count < this.pending.length && bytes + this.pending[count].update.byteLength <= this.options.partBytes) {
      bytes += this.pending[count].update.byteLength;
      count++;
    }
    return this.pending.splice(0, count);
  }

  private async compact(): Promise<void> {
    const state = Y.encodeStateAsUpdate(this.doc);
    this.sizeBound = state.byteLength;
    const through = this.lastSeq;
    const counted = this.appendedSinceCompaction;
    await this.api.compact(this.name, state, through);
    this.appendedSinceCompaction -= counted;
  }

  // Resolves once every applied change is stored (or the room has been reset).
  async settled(): Promise<void> {
    while (this.storing) await this.storing;
  }

  private scheduleDerived(): void {
    const now = Date.now();
    this.firstUnwrittenAt ??= now;
    const latest = this.firstUnwrittenAt + this.options.derivedMaxDelayMs;
    const delay = Math.max(0, Math.min(this.options.derivedDelayMs, latest - now));
    if (this.derivedTimer) clearTimeout(this.derivedTimer);
    this.derivedTimer = setTimeout(() => void this.writeDerived(), delay);
  }

  private writeDerived(): Promise<void> {
    if (this.derivedTimer) clearTimeout(this.derivedTimer);
    this.derivedTimer = null;
    if (this.firstUnwrittenAt === null) return this.deriving ?? Promise.resolve();
    this.firstUnwrittenAt = null;
    const previous = this.deriving ?? Promise.resolve();
    const next = previous.then(async () => {
      try {
        await this.settled();
        const fields = await deriveFields(this.doc);
        await this.api.derived(this.name, fields.description, fields.preview);
      } catch (error) {
        log('warn', 'collab.derived_failed', { room: this.name, error: errorText(error) });
      }
    });
    this.deriving = next;
    void next.finally(() => {
      if (this.deriving === next) this.deriving = null;
    });
    return next;
  }

  private unloadIfIdle(): void {
    if (this.connections.size === 0 && this.holds === 0 && !this.closed) void this.unload();
  }

  // Stores everything, writes the derived fields and folds the log, then closes the room
  // unless someone joined meanwhile.
  async unload(): Promise<void> {
    try {
      await this.settled();
      if (this.persisted && !this.closed) {
        await this.writeDerived();
        if (this.appendedSinceCompaction > 0 && !this.closed) await this.compact();
      }
    } catch (error) {
      log('warn', 'collab.unload_incomplete', { room: this.name, error: errorText(error) });
    }
    if (this.connections.size === 0 && this.holds === 0) this.close();
  }

  // Storage failed: drop the room so that nothing unstored is sent on or kept as if stored.
  private reset(error: unknown): void {
    log('error', 'collab.room_reset', { room: this.name, error: errorText(error) });
    this.pending = [];
    for (const ws of this.connections) ws.close(CLOSE_STORAGE_FAILED, 'storage unavailable');
    this.connections.clear();
    this.close();
  }

  // Closes every connection (service shutdown) after storing what they sent.
  async shutdown(): Promise<void> {
    for (const ws of this.connections) ws.close(CLOSE_GOING_AWAY, 'server shutting down');
    this.connections.clear();
    await this.unload();
  }

  // Drops a room that never opened (its load failed).
  discard(): void {
    this.close();
  }

  private close(): void {
    if (this.closed) return;
    this.closed = true;
    if (this.derivedTimer) clearTimeout(this.derivedTimer);
    this.awareness.destroy();
    this.doc.destroy();
    this.onClosed(this);
  }
}

function send(ws: WebSocket, message: Uint8Array): void {
  if (ws.readyState === ws.OPEN) ws.send(message);
}

