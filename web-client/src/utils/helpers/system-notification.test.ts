import { afterEach, describe, expect, it, vi } from 'vitest';
import { announceMessage } from 'src/hooks/use-subscriptions-announce';
import { newCache } from 'src/utils/cache-utils/test-fixtures';
import { installFakeHost, type FakeHost } from './desktop-host.fake-bridge';
import { notifyWhenAway } from './system-notification';

let host: FakeHost | null = null;

function pageIs(visibility: DocumentVisibilityState, focused: boolean): void {
  vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(visibility);
  vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
}

afterEach(() => {
  host?.remove();
  host = null;
  vi.restoreAllMocks();
});

describe('notifyWhenAway', () => {
  it.each<[string, boolean, DocumentVisibilityState, boolean, boolean]>([
    ['in the host, window in front', true, 'visible', true, false],
    ['in the host, window hidden', true, 'hidden', false, true],
    ['in the host, window visible but another program in front', true, 'visible', false, true],
    ['in a browser, tab hidden', false, 'hidden', false, false],
  ])('%s', (_name, inHost, visibility, focused, expected) => {
    if (inHost) host = installFakeHost();
    pageIs(visibility, focused);
    expect(notifyWhenAway({ title: 'Ada Lovelace', body: 'Ready?' })).toBe(expected);
    if (host) {
      expect(host.argsOf('plugin:notification|notify')).toEqual(expected ? [{ options: { title: 'Ada Lovelace', body: 'Ready?' } }] : []);
    }
  });
});

describe('a new message while the host window is hidden', () => {
  it('is announced on the desktop with its author and text', () => {
    host = installFakeHost();
    pageIs('hidden', false);
    const body = JSON.stringify([{ type: 'paragraph', content: [{ type: 'text', text: 'Standup moved to 10' }] }]);
    announceMessage(newCache(), { id: 'm1', body, type: 'text', author: { id: 'u2', firstname: 'Ada', lastname: 'Lovelace' } }, () => undefined);
    expect(host.argsOf('plugin:notification|notify')).toEqual([{ options: { title: 'Ada Lovelace', body: 'Standup moved to 10' } }]);
  });
});
