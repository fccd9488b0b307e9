import { config } from 'src/utils/startup/config';
import { isDevelopmentHost } from './development-host';

export { isDevelopmentHost };

/** Where a team's overview lives: the team's sub-domain, or the current origin while developing. */
export function teamOverviewAddress(
  team: { url?: string | null },
  location: Pick<Location, 'hostname' | 'origin' | 'protocol'> = window.location,
  workspaceDomain: string = config.workspaceDomain,
): string {
  if (isDevelopmentHost(location.hostname) || !team.url) return `${location.origin}/overview`;
  return `${location.protocol}//${team.url}.${workspaceDomain}/overview`;
}
