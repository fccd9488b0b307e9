// The rooms of documents and tasks that are open in this service, at most one per name, so
// every connection to a room shares one document and one load. Temp rooms are never listed:
// each connection to "temp" gets a room of its own that is never stored.
import { Room, type RoomOptions } from './room.js';
import type { RoomKind, WorkspaceApi } from './workspace-api.js';

interface Entry {
  loading: Promise<Room>;
  room: Room | null;
}

export class Rooms {
  private readonly open = new Map<string, Entry>();

  constructor(
    private readonly api: WorkspaceApi,
    private readonly options: RoomOptions,
  ) {}

  // The loaded room, held for a connection that is about to join (call room.release() after
  // joining, or when the connection is gone).
  async acquire(name: string, kind: Exclude<RoomKind, 'temp'>): Promise<Room> {
    for (;;) {
      let entry = this.open.get(name);
      if (!entry) {
        const created: Entry = { loading: this.load(name, kind, () => created), room: null };
        entry = created;
        this.open.set(name, entry);
      }
      const room = await entry.loading;
      if (!room.isClosed) {
        room.hold();
        return room;
      }
      // It closed while we waited and has left the map: load it again.
    }
  }

  private async load(name: string, kind: RoomKind, entry: () => Entry): Promise<Room> {
    const room = new Room(name, kind, this.api, this.options, (closed) => {
      if (this.open.get(name)?.room === closed) this.open.delete(name);
    });
    try {
      await room.load();
      await room.compactIfDue();
    } catch (error) {
      if (this.open.get(name) === entry()) this.open.delete(name);
      room.discard();
      throw error;
    }
    entry().room = room;
    return room;
  }

  // A private room, held like acquire()'s.
  temp(): Room {
    const room = new Room('temp', 'temp', this.api, this.options);
    room.hold();
    return room;
  }

  get count(): number {
    return this.open.size;
  }

  async shutdown(): Promise<void> {
    const rooms = await Promise.all(Array.from(this.open.values(), (entry) => entry.loading.catch(() => null)));
    await Promise.all(rooms.map((room) => room?.shutdown()));
  }
}
