import { isMobile } from 'src/utils/helpers/platform';
import { teamAddress } from './team-host';

/** Query values that are single-use secrets: never carried on to another address. */
export const LINK_SECRETS = ['token', 'code'] as const;

/** The current query string without the link secrets, with `extra` set on top ("" or "?…"). */
export function currentQuery(extra: Record<string, string> = {}, location: Location = window.location): string {
  const params = new URLSearchParams(location.search);
  for (const name of LINK_SECRETS) params.delete(name);
  for (const [name, value] of Object.entries(extra)) params.set(name, value);
  const text = params.toString();
  return text ? `?${text}` : '';
}

/**
 * Where a new session starts on a desktop: the team's host when the answer named the team,
 * otherwise this origin, whose start of session moves on to the team's host.
 */
export function sessionStartAddress(teamUrl: string | null | undefined, location: Location = window.location): string {
  const search = currentQuery({}, location);
  if (teamUrl !== undefined) return teamAddress(teamUrl, { protocol: location.protocol, host: location.host, search });
  return `${location.origin}/${search}`;
}

/** The phone's hand-over page: the app opens from there. No session token travels in it. */
export function handOverPath(email: string): string {
  return `/redirect${currentQuery({ email })}`;
}

export { isMobile };
