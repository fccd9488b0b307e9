import { isDevelopmentHost } from 'src/utils/helpers/development-host';
import { config } from 'src/utils/startup/config';

/** Whether the page runs on a development host, where the client never moves to a team's sub-domain. */
export function isLocalhost(host: string = window.location.host): boolean {
  return isDevelopmentHost(host);
}

/** Sub-domain of a team that has not chosen its own yet. */
export const DEFAULT_TEAM_LABEL = 'app';

// One DNS label: a team name can never add a path, a port, credentials or another domain.
const LABEL = /^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$/i;

function isInsideDomain(hostname: string, domain: string): boolean {
  const d = new URL(`https://${domain}`).hostname;
  return hostname === d || hostname.endsWith(`.${d}`);
}

/**
 * The host of a team: its sub-domain of the workspace domain, or the default sub-domain when it
 * has none. A value that would lead outside the workspace domain is refused (the default is used
 * instead), so a team record can never send a signed-in user to another site.
 */
export function teamHost(url: string | null | undefined, domain: string = config.workspaceDomain): string {
  const label = url && LABEL.test(url.trim()) ? url.trim().toLowerCase() : DEFAULT_TEAM_LABEL;
  try {
    const built = new URL(`https://${label}.${domain}`);
    if (isInsideDomain(built.hostname, domain)) return built.host;
  } catch {
    // an unusable workspace domain falls through to the default below
  }
  return new URL(`https://${DEFAULT_TEAM_LABEL}.${domain}`).host;
}

/**
 * Where a signed-in user lands: the team's host with the current protocol and query string; on a
 * development host the current host is kept.
 */
export interface PagePlace {
  protocol: string;
  host: string;
  search: string;
}

export function teamAddress(url: string | null | undefined, location: PagePlace = window.location): string {
  const host = isLocalhost(location.host) ? location.host : teamHost(url);
  const address = new URL(`${location.protocol}//${host}/`);
  address.search = location.search;
  return address.toString();
}
