// A WebSocket stand-in that speaks the server side of graphql-transport-ws, for tests of live
// updates: it acknowledges the connection, remembers each subscription by operation name, and
// lets a test deliver records to it.

interface Subscribed {
  id: string;
  variables: Record<string, unknown>;
}

export class FakeSocket {
  static readonly CONNECTING = 0;
  static readonly OPEN = 1;
  static readonly CLOSING = 2;
  static readonly CLOSED = 3;
  static current: FakeSocket | null = null;

  readonly protocol = 'graphql-transport-ws';
  readyState = FakeSocket.CONNECTING;
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onclose: ((event: { code: number; reason: string; wasClean: boolean }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  readonly subscriptions = new Map<string, Subscribed>();

  constructor(readonly url: string) {
    FakeSocket.current = this;
    queueMicrotask(() => {
      this.readyState = FakeSocket.OPEN;
      this.onopen?.({});
    });
  }

  send(data: string): void {
    const message = JSON.parse(data) as { type: string; id?: string; payload?: { operationName?: string; variables?: Record<string, unknown> } };
    if (message.type === 'connection_init') this.reply({ type: 'connection_ack' });
    if (message.type === 'subscribe' && message.id && message.payload?.operationName) {
      this.subscriptions.set(message.payload.operationName, { id: message.id, variables: message.payload.variables ?? {} });
    }
    if (message.type === 'complete') {
      for (const [name, sub] of this.subscriptions) if (sub.id === message.id) this.subscriptions.delete(name);
    }
  }

  /** Delivers one record to the subscription opened under `operationName`. */
  push(operationName: string, data: Record<string, unknown>): void {
    const sub = this.subscriptions.get(operationName);
    if (!sub) throw new Error(`${operationName} is not subscribed`);
    this.onmessage?.({ data: JSON.stringify({ type: 'next', id: sub.id, payload: { data } }) });
  }

  close(code = 1000, reason = ''): void {
    this.readyState = FakeSocket.CLOSED;
    this.onclose?.({ code, reason, wasClean: true });
  }

  private reply(message: Record<string, unknown>): void {
    queueMicrotask(() => this.onmessage?.({ data: JSON.stringify(message) }));
  }
}
