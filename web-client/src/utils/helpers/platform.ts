export type Platform = 'ios' | 'android' | 'desktop';
export type DisplayMode = 'standalone' | 'browser';

export function detectPlatform(userAgent: string = navigator.userAgent): Platform {
  if (/iphone|ipad|ipod/i.test(userAgent)) return 'ios';
  if (/android/i.test(userAgent)) return 'android';
  return 'desktop';
}

export function isMobile(userAgent?: string): boolean {
  return detectPlatform(userAgent) !== 'desktop';
}

export function getDisplayMode(): DisplayMode {
  const standaloneQuery =
    typeof window.matchMedia === 'function' && window.matchMedia('(display-mode: standalone)').matches;
  const safariStandalone = (navigator as Navigator & { standalone?: boolean }).standalone === true;
  return standaloneQuery || safariStandalone ? 'standalone' : 'browser';
}

/** True when the page runs as an installed web application. */
export function isPWA(): boolean {
  return getDisplayMode() === 'standalone';
}
