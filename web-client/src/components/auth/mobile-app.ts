import type { Platform } from 'src/utils/helpers/platform';

/** Store pages of the mobile application. */
export const APP_STORE_URL = 'https://apps.apple.com/app/quorvane/id0000000000';
export const GOOGLE_PLAY_URL = 'https://play.google.com/store/apps/details?id=app.quorvane';

export const APP_LINK = 'quorvane://';

/**
 * The app's sign-in link. `code` is the server's one-time hand-over code (never a session token):
 * the app trades it once for its own session.
 */
export function appLink(code: string | null, email: string | null): string {
  if (!code || !email) return APP_LINK;
  return `${APP_LINK}login?token=${encodeURIComponent(code)}&email=${encodeURIComponent(email)}`;
}
export const IFRAME_REMOVE_MS = 1000;
export const STORE_FALLBACK_MS = 2500;

export function storeAddress(platform: Platform): string {
  return platform === 'ios' ? APP_STORE_URL : GOOGLE_PLAY_URL;
}

/**
 * Opens the application; when the page is still in front after a while, the app is not
 * installed and the store page opens instead.
 *
 * The link carries at most a one-time hand-over code, never a session.
 */
export function openMobileApp(platform: Exclude<Platform, 'desktop'>, link: string = APP_LINK): () => void {
  let leftPage = false;
  const onBlur = () => {
    leftPage = true;
  };
  window.addEventListener('blur', onBlur);
  const timers: number[] = [];

  if (platform === 'ios') {
    const frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.src = link;
    document.body.appendChild(frame);
    timers.push(window.setTimeout(() => frame.remove(), IFRAME_REMOVE_MS));
  } else {
    window.location.href = link;
  }

  timers.push(
    window.setTimeout(() => {
      if (!leftPage && document.visibilityState === 'visible') window.location.href = storeAddress(platform);
    }, STORE_FALLBACK_MS),
  );

  return () => {
    window.removeEventListener('blur', onBlur);
    for (const timer of timers) window.clearTimeout(timer);
  };
}
