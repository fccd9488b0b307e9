// Helpers shared by component tests.
import { vi } from 'vitest';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export function clearCookies(): void {
  for (const part of document.cookie.split(';')) {
    const name = part.split('=')[0].trim();
    if (name) document.cookie = `${name}=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/`;
  }
}

export function setSignedIn(signedIn: boolean): void {
  clearCookies();
  if (signedIn) document.cookie = `user=${encodeURIComponent(JSON.stringify({ id: 'u1', email: 'a@b.c', teamId: 't1' }))}; path=/`;
}

const PHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148';

export function setMobile(mobile: boolean): void {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(mobile ? PHONE : 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)');
}
