// Presence is per connection: a client id belongs to the connection that first announced it,
// and entries for ids that belong to another connection are dropped, so no connection can
// change or remove someone else's cursor.
import * as decoding from 'lib0/decoding';
import * as encoding from 'lib0/encoding';

interface Entry {
  clientId: number;
  clock: number;
  state: string;
}

export function readAwarenessEntries(update: Uint8Array): Entry[] {
  const decoder = decoding.createDecoder(update);
  const count = decoding.readVarUint(decoder);
  const entries: Entry[] = [];
  for (let i = 0; i < count; i++) {
    entries.push({
      clientId: decoding.readVarUint(decoder),
      clock: decoding.readVarUint(decoder),
      state: decoding.readVarString(decoder),
    });
  }
  return entries;
}

function writeAwarenessEntries(entries: Entry[]): Uint8Array {
  const encoder = encoding.createEncoder();
  encoding.writeVarUint(encoder, entries.length);
  for (const entry of entries) {
    encoding.writeVarUint(encoder, entry.clientId);
    encoding.writeVarUint(encoder, entry.clock);
    encoding.writeVarString(encoder, entry.state);
  }
  return encoding.toUint8Array(encoder);
}

export class AwarenessOwners<Owner> {
  private readonly owners = new Map<number, Owner>();

  // The part of `update` that `owner` may apply (null when nothing is left); ids it announces
  // for the first time become its own. Throws on an update that does not decode.
  admit(owner: Owner, update: Uint8Array): Uint8Array | null {
    const entries = readAwarenessEntries(update);
    const admitted = entries.filter((entry) => {
      const current = this.owners.get(entry.clientId);
      if (current === undefined) {
        this.owners.set(entry.clientId, owner);
        return true;
      }
      return current === owner;
    });
    if (admitted.length === 0) return null;
    return admitted.length === entries.length ? update : writeAwarenessEntries(admitted);
  }

  // Releases and returns the ids `owner` holds.
  release(owner: Owner): number[] {
    const ids: number[] = [];
    for (const [id, current] of this.owners) {
      if (current === owner) ids.push(id);
    }
    for (const id of ids) this.owners.delete(id);
    return ids;
  }
}
