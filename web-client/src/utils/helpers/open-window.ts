import { hostBridge, type HostBridge, type HostEvent } from 'src/utils/helpers/desktop-host';

export type OpenWindowMode = 'external' | 'host-window';

export interface OpenWindowOptions {
  /** Absolute address to open. */
  url: string;
  /** Browser target (browsers only). */
  target?: string;
  /** Browser window features (browsers only). */
  features?: string;
  /** In the host: the default browser, or a window of the host's own. */
  mode?: OpenWindowMode;
  /** Host window label (host-window mode); generated when absent. */
  label?: string;
  /** Host window title (host-window mode). */
  title?: string;
}

const OPENABLE_PROTOCOLS = new Set(['http:', 'https:', 'mailto:', 'tel:']);

// Labels of host windows asked for and not yet answered: a second click on the same meeting
// while the first window is still being created must not ask for a second one.
const creating = new Set<string>();

export function generateWindowLabel(now: number = Date.now()): string {
  const random = Math.floor(Math.random() * 0xffffffff)
    .toString(16)
    .padStart(8, '0');
  return `window-${now}-${random}`;
}

/** The options that open a meeting room in its own host window; one window per room. */
export function meetingWindowOptions(roomId: string, origin: string = window.location.origin): OpenWindowOptions {
  return {
    url: `${origin}/meetingroom/${encodeURIComponent(roomId)}`,
    mode: 'host-window',
    label: `meeting-${roomId}`,
    title: 'Meeting',
  };
}

export function openMeetingWindow(roomId: string): Window | null | undefined {
  return openWindow(meetingWindowOptions(roomId));
}

// Addresses come from users (event locations, links in messages); script and file addresses
// are never opened, in the host or in a browser.
function openableAddress(url: string): string | null {
  try {
    const parsed = new URL(url, window.location.href);
    return OPENABLE_PROTOCOLS.has(parsed.protocol) ? parsed.href : null;
  } catch {
    return null;
  }
}

function showExisting(host: HostBridge, label: string): Promise<void> {
  return host
    .invoke('plugin:window|show', { label })
    .catch((error: unknown) => console.warn('[openWindow] show failed:', error))
    .then(() => host.invoke('plugin:window|set_focus', { label }))
    .then(
      () => undefined,
      (error: unknown) => console.warn('[openWindow] setFocus failed:', error),
    );
}

function createWindow(host: HostBridge, label: string, url: string, title: string | undefined): Promise<void> {
  let reported = false;
  const stops = [
    host.listen<{ label?: string }>('window-created', (event: HostEvent<{ label?: string }>) => {
      if (event.payload?.label !== label) return;
      reported = true;
      console.info('[openWindow] window created:', label);
    }),
    host.listen<{ label?: string; error?: string }>('window-error', (event) => {
      if (event.payload?.label !== label) return;
      reported = true;
      console.warn('[openWindow] window creation failed:', label, event.payload?.error);
    }),
  ];
  const options: Record<string, unknown> = { label, url, focus: true, visible: true };
  if (title !== undefined) options.title = title;
  return host
    .invoke('plugin:webview|create_webview_window', { options })
    .then(
      () => undefined,
      // A refused call never reaches the window code, so no event reports it.
      (error: unknown) => {
        if (!reported) console.warn('[openWindow] window creation failed:', label, error);
      },
    )
    .finally(() => stops.forEach((stop) => stop()));
}

async function openHostWindow(host: HostBridge, label: string, url: string, title: string | undefined): Promise<void> {
  if (creating.has(label)) return;
  creating.add(label);
  try {
    const labels = await host.invoke<unknown>('plugin:window|get_all_windows');
    if (Array.isArray(labels) && labels.includes(label)) {
      await showExisting(host, label);
      return;
    }
    await createWindow(host, label, url, title);
  } catch (error) {
    console.warn('[openWindow] window lookup failed:', error);
  } finally {
    creating.delete(label);
  }
}

/**
 * Opens an address: in the host, in the user's default browser or (host-window mode) in a
 * window of the host, returning nothing at once; in a browser, with the browser's own window
 * opening, returning that window. Without features of its own the browser window gets no
 * opener, so the opened page cannot reach back into this one.
 */
export function openWindow(options: OpenWindowOptions): Window | null | undefined {
  const url = openableAddress(options.url);
  if (url === null) {
    console.warn('[openWindow] refused address:', options.url);
    return null;
  }
  const host = hostBridge();
  if (!host) return window.open(url, options.target ?? '_blank', options.features ?? 'noopener,noreferrer');

  if (options.mode === 'host-window') {
    void openHostWindow(host, options.label ?? generateWindowLabel(), url, options.title);
    return undefined;
  }
  host.invoke('plugin:opener|open_url', { url }).then(
    () => console.info('[openWindow] opened in the browser:', url),
    (error: unknown) => console.warn('[openWindow] open_url failed:', error),
  );
  return undefined;
}
