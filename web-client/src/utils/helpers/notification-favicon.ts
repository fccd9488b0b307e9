/**
 * The unread total on the page: the alert icons and a "(n) " title prefix while anything is
 * unread. The desktop host's badge, overlay and tray icon are painted from the same total (in a
 * browser the painter does nothing).
 */

import { setAppBadge } from 'src/utils/helpers/app-badge';

export const BASE_TITLE = 'Quorvane - All in one platform for your team and your work';

const NORMAL_ICONS = { favicon: '/favicon.ico', favicon16: '/favicon-16x16.png', favicon32: '/favicon-32x32.png' };
const ALERT_ICONS = { favicon: '/favicon2.ico', favicon16: '/favicon2-16x16.png', favicon32: '/favicon2-32x32.png' };

type BadgePainter = (count: number) => void;
const paintHostBadge: BadgePainter = (count) => void setAppBadge(count);
let badgePainter: BadgePainter = paintHostBadge;

/** Replaces the badge painter (fire-and-forget); null puts the host's own painter back. */
export function registerBadgePainter(painter: BadgePainter | null): void {
  badgePainter = painter ?? paintHostBadge;
}

export function badgeText(count: number): string {
  return count > 19 ? '+20' : String(count);
}

export function setNotificationFavicon(count: number): void {
  const total = Number.isFinite(count) && count > 0 ? Math.floor(count) : 0;
  if (typeof document !== 'undefined') {
    const icons = total > 0 ? ALERT_ICONS : NORMAL_ICONS;
    for (const [id, href] of Object.entries(icons)) {
      const link = document.getElementById(id);
      if (link instanceof HTMLLinkElement) link.href = href;
    }
    document.title = total > 0 ? `(${badgeText(total)}) ${BASE_TITLE}` : BASE_TITLE;
  }
  try {
    badgePainter(total);
  } catch {
    // Host calls are fire-and-forget.
  }
}
