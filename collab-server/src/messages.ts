// The y-websocket messages: a type, then its body. Sync bodies follow y-protocols/sync
// (step 1: a state vector; step 2 and update: a Yjs update); awareness bodies follow
// y-protocols/awareness; auth bodies follow y-protocols/auth.
import * as decoding from 'lib0/decoding';
import * as encoding from 'lib0/encoding';
import { writePermissionDenied } from 'y-protocols/auth';
import * as Y from 'yjs';

export const MESSAGE_SYNC = 0;
export const MESSAGE_AWARENESS = 1;
export const MESSAGE_AUTH = 2;
export const MESSAGE_QUERY_AWARENESS = 3;

export const SYNC_STEP1 = 0;
export const SYNC_STEP2 = 1;
export const SYNC_UPDATE = 2;

export type Incoming =
  | { type: 'step1'; stateVector: Uint8Array }
  | { type: 'update'; update: Uint8Array }
  | { type: 'awareness'; update: Uint8Array }
  | { type: 'queryAwareness' }
  | { type: 'other' };

// Throws on a message that does not decode.
export function readMessage(data: Uint8Array): Incoming {
  const decoder = decoding.createDecoder(data);
  const type = decoding.readVarUint(decoder);
  if (type === MESSAGE_SYNC) {
    const step = decoding.readVarUint(decoder);
    const body = decoding.readVarUint8Array(decoder);
    if (step === SYNC_STEP1) return { type: 'step1', stateVector: body };
    if (step === SYNC_STEP2 || step === SYNC_UPDATE) return { type: 'update', update: body };
    throw new Error(`unknown sync step ${step}`);
  }
  if (type === MESSAGE_AWARENESS) return { type: 'awareness', update: decoding.readVarUint8Array(decoder) };
  if (type === MESSAGE_QUERY_AWARENESS) return { type: 'queryAwareness' };
  return { type: 'other' };
}

function syncMessage(step: number, body: Uint8Array): Uint8Array {
  const encoder = encoding.createEncoder();
  encoding.writeVarUint(encoder, MESSAGE_SYNC);
  encoding.writeVarUint(encoder, step);
  encoding.writeVarUint8Array(encoder, body);
  return encoding.toUint8Array(encoder);
}

export const syncStep1 = (doc: Y.Doc) => syncMessage(SYNC_STEP1, Y.encodeStateVector(doc));
// What `doc` has that the holder of `stateVector` lacks; for an empty room the two-byte empty update.
export const syncStep2 = (doc: Y.Doc, stateVector: Uint8Array) => syncMessage(SYNC_STEP2, Y.encodeStateAsUpdate(doc, stateVector));
export const syncUpdate = (update: Uint8Array) => syncMessage(SYNC_UPDATE, update);

export function awarenessMessage(update: Uint8Array): Uint8Array {
  const encoder = encoding.createEncoder();
  encoding.writeVarUint(encoder, MESSAGE_AWARENESS);
  encoding.writeVarUint8Array(encoder, update);
  return encoding.toUint8Array(encoder);
}

// Tells a client why the service refused what it sent (y-websocket logs the reason).
export function permissionDenied(reason: string): Uint8Array {
  const encoder = encoding.createEncoder();
  encoding.writeVarUint(encoder, MESSAGE_AUTH);
  writePermissionDenied(encoder, reason);
  return encoding.toUint8Array(encoder);
}
