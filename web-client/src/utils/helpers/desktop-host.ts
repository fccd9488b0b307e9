/**
 * The desktop host's bridge as the page sees it. The host puts `__QUORVANE_HOST__` on the top
 * frame of its own windows only, so its presence is the whole of host detection; it is looked up
 * on every use rather than remembered, which keeps tests and frames honest.
 */

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface HostBridge {
  /** `command` is "plugin:<namespace>|<name>"; a refused call rejects ("… not allowed"). */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Host events such as "window-created"; returns the function that stops listening. */
  listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): () => void;
}

export const HOST_BRIDGE_KEY = '__QUORVANE_HOST__';

export function hostBridge(): HostBridge | null {
  if (typeof window === 'undefined') return null;
  const candidate = (window as unknown as Record<string, unknown>)[HOST_BRIDGE_KEY] as Partial<HostBridge> | undefined;
  // A page could hold an unrelated global of that name; only something callable is the bridge.
  if (!candidate || typeof candidate.invoke !== 'function' || typeof candidate.listen !== 'function') return null;
  return candidate as HostBridge;
}

/** True inside a window of the desktop host. */
export function isDesktopHost(): boolean {
  return hostBridge() !== null;
}
