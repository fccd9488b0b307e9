import { getCookie } from './get-cookie';

export interface SessionCookieUser {
  id: string;
  email?: string;
  teamId?: string;
}

/** The signed-in user as the `user` cookie describes it (URI-encoded JSON), or null. */
export function cookieUser(): SessionCookieUser | null {
  const raw = getCookie('user');
  if (!raw) return null;
  try {
    const value = JSON.parse(decodeURIComponent(raw)) as Partial<SessionCookieUser> | null;
    return value && typeof value.id === 'string' ? (value as SessionCookieUser) : null;
  } catch {
    return null;
  }
}
