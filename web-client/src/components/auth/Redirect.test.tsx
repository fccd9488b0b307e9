import { act, cleanup, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setMobile } from 'src/test-support';
import { initTranslations } from 'src/utils/startup/i18n';
import { renderAuthView } from './auth-test-harness';
import { APP_LINK, GOOGLE_PLAY_URL, openMobileApp } from './mobile-app';
import Redirect from './Redirect';

const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Mobile Safari/537.36';

describe('Redirect', () => {
  beforeAll(() => initTranslations());
  afterEach(() => {
    cleanup();
    for (const frame of document.querySelectorAll('iframe')) frame.remove();
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  it('sends a desktop user on to "/" and drops a token from the address', async () => {
    setMobile(false);
    renderAuthView(<Redirect />, { route: '/redirect', address: '/redirect?token=leaked&email=a%40b.c', respond: () => ({ data: null }) });
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/'));
    expect(window.location.search).toBe('?email=a%40b.c');
  });

  it('on a phone hands the one-time code to the app and clears it from the address', () => {
    setMobile(true);
    renderAuthView(<Redirect />, { route: '/redirect', address: '/redirect?token=c0de%2B1&email=a%40b.c', respond: () => ({ data: null }) });
    const link = 'quorvane://login?token=c0de%2B1&email=a%40b.c';
    expect(document.querySelector('iframe')?.getAttribute('src')).toBe(link);
    expect(screen.getByRole('link', { name: 'Open the Quorvane App' }).getAttribute('href')).toBe(link);
    expect(window.location.search).toBe('?email=a%40b.c');
  });

  it('on an iPhone opens the app through a hidden frame that is removed after a second; the link holds no session', async () => {
    vi.useFakeTimers();
    setMobile(true);
    renderAuthView(<Redirect />, { route: '/redirect', address: '/redirect?email=a%40b.c', respond: () => ({ data: null }) });
    expect(screen.getByText('Redirecting to Quorvane')).toBeTruthy();
    expect(screen.getByText('Redirecting you now...')).toBeTruthy();
    const frame = document.querySelector('iframe');
    expect(frame?.getAttribute('src')).toBe('quorvane://');
    expect(screen.getByRole('link', { name: 'Open the Quorvane App' }).getAttribute('href')).toBe(APP_LINK);
    expect(screen.getByRole('link', { name: 'Download on App Store' })).toBeTruthy();
    act(() => vi.advanceTimersByTime(1000));
    expect(document.querySelector('iframe')).toBeNull();
  });

  it('on Android navigates to the app and falls back to the store only while the page keeps focus', () => {
    vi.useFakeTimers();
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ANDROID);
    const visited: string[] = [];
    const original = window.location;
    const fake = { ...original, href: original.href } as Location;
    Object.defineProperty(fake, 'href', { get: () => visited.at(-1) ?? '', set: (value: string) => visited.push(value) });
    vi.spyOn(window, 'location', 'get').mockReturnValue(fake);

    const stop = openMobileApp('android');
    expect(visited).toEqual(['quorvane://']);
    vi.advanceTimersByTime(2500);
    expect(visited).toEqual(['quorvane://', GOOGLE_PLAY_URL]);
    stop();

    visited.length = 0;
    openMobileApp('android');
    window.dispatchEvent(new Event('blur'));
    vi.advanceTimersByTime(2500);
    expect(visited).toEqual(['quorvane://']);
  });
});
