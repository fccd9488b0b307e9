// A stand-in for the desktop host's page bridge, shaped like the real one: a frozen
// `window.__QUORVANE_HOST__` with invoke(command, args) -> Promise and listen(event, handler) ->
// unlisten, events delivered as {event, payload}, refusals as rejected Errors. Every call is
// recorded; answers come from a table that tests can override per command.
import { HOST_BRIDGE_KEY } from './desktop-host';

export type Answer = (args: Record<string, unknown>, host: FakeHost) => unknown;

export interface FakeHost {
  calls: { command: string; args: Record<string, unknown> }[];
  /** Resource ids handed out and not closed again. */
  open: Set<number>;
  windows: string[];
  argsOf(command: string): Record<string, unknown>[];
  commands(): string[];
  emit(event: string, payload: unknown): void;
  remove(): void;
}

export function installFakeHost(overrides: Record<string, Answer> = {}): FakeHost {
  const listeners = new Map<string, Set<(event: { event: string; payload: unknown }) => void>>();
  let nextRid = 1;
  const rid = (host: FakeHost) => {
    const id = nextRid++;
    host.open.add(id);
    return id;
  };
  const defaults: Record<string, Answer> = {
    'plugin:window|get_all_windows': (_args, host) => [...host.windows],
    'plugin:webview|create_webview_window': (args, host) => {
      const label = String((args.options as Record<string, unknown>).label);
      host.windows.push(label);
      host.emit('window-created', { label });
      return null;
    },
    'plugin:app|default_window_icon': (_args, host) => rid(host),
    'plugin:image|new': (_args, host) => rid(host),
    'plugin:image|size': () => ({ width: 32, height: 32 }),
    'plugin:image|rgba': () => new Array(32 * 32 * 4).fill(255),
    'plugin:tray|get_by_id': (_args, host) => rid(host),
    'plugin:resources|close': (args, host) => {
      if (!host.open.delete(Number(args.rid))) throw new Error(`no resource with id ${String(args.rid)}`);
      return null;
    },
  };
  const answers = { ...defaults, ...overrides };

  const host: FakeHost = {
    calls: [],
    open: new Set(),
    windows: ['main'],
    argsOf: (command) => host.calls.filter((call) => call.command === command).map((call) => call.args),
    commands: () => host.calls.map((call) => call.command),
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler({ event, payload })),
    remove: () => {
      delete (window as unknown as Record<string, unknown>)[HOST_BRIDGE_KEY];
    },
  };

  const bridge = Object.freeze({
    invoke(command: string, args?: Record<string, unknown>) {
      const given = args ?? {};
      host.calls.push({ command, args: given });
      return new Promise((resolve, reject) => {
        // Answers arrive later, as they do through the host's relay.
        queueMicrotask(() => {
          try {
            const answer = answers[command];
            resolve(answer ? answer(given, host) : null);
          } catch (error) {
            reject(error instanceof Error ? error : new Error(String(error)));
          }
        });
      });
    },
    listen(event: string, handler: (event: { event: string; payload: unknown }) => void) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)?.add(handler);
      return () => listeners.get(event)?.delete(handler);
    },
  });
  Object.defineProperty(window, HOST_BRIDGE_KEY, { value: bridge, configurable: true, enumerable: false });
  return host;
}

/** A refusal as the host words it for a command the permission table does not grant. */
export const refused = (command: string): Answer => () => {
  throw new Error(`${command} not allowed on window "main"`);
};
