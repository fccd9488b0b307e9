import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HOST_BRIDGE_KEY, isDesktopHost } from './desktop-host';
import { installFakeHost, refused, type FakeHost } from './desktop-host.fake-bridge';
import { generateWindowLabel, openMeetingWindow, openWindow } from './open-window';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

let host: FakeHost | null = null;
let opened: ReturnType<typeof vi.fn>;
const browserWindow = {} as Window;

beforeEach(() => {
  opened = vi.fn(() => browserWindow);
  vi.spyOn(window, 'open').mockImplementation(opened as unknown as typeof window.open);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});
afterEach(() => {
  host?.remove();
  host = null;
  vi.restoreAllMocks();
});

describe('isDesktopHost', () => {
  it.each<[string, unknown, boolean]>([
    ['no bridge', undefined, false],
    ['something else under that name', { invoke: 'nope' }, false],
    ['the bridge', 'fake', true],
  ])('%s', (_name, value, expected) => {
    if (value === 'fake') host = installFakeHost();
    else if (value !== undefined) Object.defineProperty(window, HOST_BRIDGE_KEY, { value, configurable: true });
    expect(isDesktopHost()).toBe(expected);
    if (value !== 'fake' && value !== undefined) delete (window as unknown as Record<string, unknown>)[HOST_BRIDGE_KEY];
  });

  it('is asked afresh each time, not remembered', () => {
    expect(isDesktopHost()).toBe(false);
    host = installFakeHost();
    expect(isDesktopHost()).toBe(true);
    host.remove();
    expect(isDesktopHost()).toBe(false);
  });
});

describe('openWindow in a browser', () => {
  it('opens links without an opener and returns the browser window', () => {
    expect(openWindow({ url: 'https://example.com/help' })).toBe(browserWindow);
    expect(opened).toHaveBeenCalledWith('https://example.com/help', '_blank', 'noopener,noreferrer');
  });

  it('opens a meeting in a tab of the same site, with the caller’s target and features kept', () => {
    openMeetingWindow('r1');
    expect(opened).toHaveBeenCalledWith(`${window.location.origin}/meetingroom/r1`, '_blank', 'noopener,noreferrer');
    openWindow({ url: 'https://example.com/', target: 'pop', features: 'width=800,height=600' });
    expect(opened).toHaveBeenLastCalledWith('https://example.com/', 'pop', 'width=800,height=600');
  });
});

describe('openWindow in the desktop host', () => {
  it('hands links to the default browser', async () => {
    host = installFakeHost();
    expect(openWindow({ url: 'https://example.com/help' })).toBeUndefined();
    await settle();
    expect(host.calls).toEqual([{ command: 'plugin:opener|open_url', args: { url: 'https://example.com/help' } }]);
    expect(opened).not.toHaveBeenCalled();
  });

  it('opens a meeting in a host window labelled after its room', async () => {
    host = installFakeHost();
    expect(openMeetingWindow('66a1f0c2b3d4e5f601234567')).toBeUndefined();
    await settle();
    expect(host.commands()).toEqual(['plugin:window|get_all_windows', 'plugin:webview|create_webview_window']);
    expect(host.argsOf('plugin:webview|create_webview_window')[0]).toEqual({
      options: {
        label: 'meeting-66a1f0c2b3d4e5f601234567',
        url: `${window.location.origin}/meetingroom/66a1f0c2b3d4e5f601234567`,
        title: 'Meeting',
        focus: true,
        visible: true,
      },
    });
    expect(opened).not.toHaveBeenCalled();
  });

  it('creates one window when the same meeting is joined twice, even in quick succession', async () => {
    host = installFakeHost({ 'plugin:window|show': refused('plugin:window|show'), 'plugin:window|set_focus': refused('plugin:window|set_focus') });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    openMeetingWindow('r1');
    openMeetingWindow('r1');
    await settle();
    openMeetingWindow('r1');
    await settle();
    expect(host.argsOf('plugin:webview|create_webview_window')).toHaveLength(1);
    // The open window is asked to come forward; the permission table refuses both, which is only logged.
    expect(host.argsOf('plugin:window|show')).toEqual([{ label: 'meeting-r1' }]);
    expect(host.argsOf('plugin:window|set_focus')).toEqual([{ label: 'meeting-r1' }]);
    expect(warn).toHaveBeenCalledWith('[openWindow] show failed:', expect.any(Error));
    expect(warn).toHaveBeenCalledWith('[openWindow] setFocus failed:', expect.any(Error));
  });

  it('gives other host windows a generated label and logs a refused creation', async () => {
    host = installFakeHost({ 'plugin:webview|create_webview_window': refused('plugin:webview|create_webview_window') });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    openWindow({ url: 'https://example.com/', mode: 'host-window' });
    await settle();
    const options = host.argsOf('plugin:webview|create_webview_window')[0].options as Record<string, unknown>;
    expect(options.label).toMatch(/^window-\d+-[0-9a-f]+$/);
    expect(options).not.toHaveProperty('title');
    expect(warn).toHaveBeenCalledWith('[openWindow] window creation failed:', options.label, expect.any(Error));
  });
});

describe('addresses', () => {
  it.each(['javascript:alert(1)', 'file:///etc/passwd', 'data:text/html,<b>x</b>'])('never opens %s', async (url) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(openWindow({ url })).toBeNull();
    host = installFakeHost();
    openWindow({ url });
    openWindow({ url, mode: 'host-window' });
    await settle();
    expect(opened).not.toHaveBeenCalled();
    expect(host.calls).toEqual([]);
  });

  it('generates labels of the form "window-" time "-" hexadecimal digits', () => {
    expect(generateWindowLabel(1700000000000)).toMatch(/^window-1700000000000-[0-9a-f]{8}$/);
  });
});
