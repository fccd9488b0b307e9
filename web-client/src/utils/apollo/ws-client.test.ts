import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RetryScheduler } from './retry-schedule';
import { connectionPayload, createWsClient } from './ws-client';

function setCookies(cookies: Record<string, string>) {
  for (const c of document.cookie.split(';')) {
    const name = c.split('=')[0].trim();
    if (name) document.cookie = `${name}=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/`;
  }
  for (const [name, value] of Object.entries(cookies)) document.cookie = `${name}=${value}; path=/`;
}

/** Just enough of a browser socket for the protocol client: answers init with ack. */
class FakeSocket {
  static instances: FakeSocket[] = [];
  static CONNECTING = 0;
  static OPEN = 1;
  static CLOSING = 2;
  static CLOSED = 3;
  readyState = 0;
  protocol = 'graphql-transport-ws';
  sent: Array<Record<string, unknown>> = [];
  onopen: (() => void) | null = null;
  onclose: ((e: { code: number; reason: string; wasClean: boolean }) => void) | null = null;
  onmessage: ((e: { data: string }) => void) | null = null;
  onerror: ((e: unknown) => void) | null = null;
  constructor(public url: string) {
    FakeSocket.instances.push(this);
    setTimeout(() => {
      this.readyState = 1;
      this.onopen?.();
    }, 0);
  }
  send(data: string) {
    const message = JSON.parse(data) as Record<string, unknown>;
    this.sent.push(message);
    if (message.type === 'connection_init') {
      setTimeout(() => this.onmessage?.({ data: JSON.stringify({ type: 'connection_ack' }) }), 0);
    }
    if (message.type === 'ping') {
      setTimeout(() => this.onmessage?.({ data: JSON.stringify({ type: 'pong' }) }), 0);
    }
  }
  close(code = 1000, reason = '') {
    this.readyState = 3;
    this.onclose?.({ code, reason, wasClean: true });
  }
  drop() {
    this.readyState = 3;
    this.onclose?.({ code: 1006, reason: '', wasClean: false });
  }
}

describe('socket connection payload', () => {
  it.each([
    [{ 'ws-access-token': 'abc', user: '%7B%22id%22%3A1%7D' }, { authorization: 'Bearer abc', user: '%7B%22id%22%3A1%7D' }],
    [{ 'ws-access-token': 'abc' }, undefined],
    [{ user: '%7B%7D' }, undefined],
    [{}, undefined],
  ])('cookies %j give %j', (cookies, expected) => {
    setCookies(cookies);
    expect(connectionPayload()).toEqual(expected);
  });
});

describe('socket client', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    FakeSocket.instances = [];
  });
  afterEach(() => {
    vi.useRealTimers();
    setCookies({});
  });

  function start(onOpen = vi.fn()) {
    const client = createWsClient({
      url: 'ws://test/',
      onOpen,
      scheduler: new RetryScheduler(() => 0),
      webSocketImpl: FakeSocket,
    });
    const dispose = client.subscribe({ query: 'subscription S { subTask { id } }' }, { next() {}, error() {}, complete() {} });
    return { client, dispose, onOpen };
  }

  it('opens only for a subscription and presents the session cookies', async () => {
    setCookies({ 'ws-access-token': 'tok', user: 'u%22' });
    const onOpen = vi.fn();
    const client = createWsClient({ url: 'ws://test/', onOpen, webSocketImpl: FakeSocket });
    await vi.advanceTimersByTimeAsync(50);
    expect(FakeSocket.instances).toHaveLength(0);
    client.subscribe({ query: 'subscription S { subTask { id } }' }, { next() {}, error() {}, complete() {} });
    await vi.advanceTimersByTimeAsync(10);
    expect(FakeSocket.instances).toHaveLength(1);
    expect(FakeSocket.instances[0].sent[0]).toEqual({ type: 'connection_init', payload: { authorization: 'Bearer tok', user: 'u%22' } });
    expect(onOpen).toHaveBeenCalledTimes(1);
    await client.dispose();
  });

  it('pings every 10 seconds', async () => {
    setCookies({ 'ws-access-token': 'tok', user: 'u' });
    const { client } = start();
    const pings = () => FakeSocket.instances[0].sent.filter((m) => m.type === 'ping').length;
    await vi.advanceTimersByTimeAsync(9900);
    expect(pings()).toBe(0);
    await vi.advanceTimersByTimeAsync(200);
    expect(pings()).toBe(1);
    await vi.advanceTimersByTimeAsync(10000);
    expect(pings()).toBe(2);
    await client.dispose();
  });

  it('reconnects after a drop while the access cookie exists, and reports each open', async () => {
    setCookies({ 'ws-access-token': 'tok', user: 'u' });
    const { client, onOpen } = start();
    await vi.advanceTimersByTimeAsync(10);
    FakeSocket.instances[0].drop();
    await vi.advanceTimersByTimeAsync(999);
    expect(FakeSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(20);
    expect(FakeSocket.instances).toHaveLength(2);
    expect(onOpen).toHaveBeenCalledTimes(2);
    await client.dispose();
  });

  it('does not retry after a drop without the access cookie', async () => {
    setCookies({ user: 'u' });
    const { client } = start();
    await vi.advanceTimersByTimeAsync(10);
    FakeSocket.instances[0].drop();
    await vi.advanceTimersByTimeAsync(120000);
    expect(FakeSocket.instances).toHaveLength(1);
    await client.dispose();
  });
});
