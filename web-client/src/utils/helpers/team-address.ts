import { config } from 'src/utils/startup/config';

// Development and staging hosts keep the current origin on a team switch; a deployment names its
// staging hosts in QV_PUBLIC_STAGING_HOSTS (comma-separated).
const env = import.meta.env as Record<string, string | undefined>;
const STAGING_HOSTS = (env.QV_PUBLIC_STAGING_HOSTS ?? '')
  .split(',')
  .map((h) => h.trim().toLowerCase())
  .filter(Boolean);

/** Local and private-network hosts, and the configured staging hosts. */
export function isDevelopmentHost(hostname: string, stagingHosts: readonly string[] = STAGING_HOSTS): boolean {
  const host = hostname.toLowerCase().replace(/^\[|\]$/g, '');
  if (host === 'localhost' || host.endsWith('.localhost') || host.endsWith('.local') || host === '::1') return true;
  if (/^127\./.test(host) || /^10\./.test(host) || /^192\.168\./.test(host)) return true;
  const private172 = /^172\.(\d+)\./.exec(host);
  if (private172 && Number(private172[1]) >= 16 && Number(private172[1]) <= 31) return true;
  return stagingHosts.includes(host);
}

/** Where a team's overview lives: the team's sub-domain, or the current origin while developing. */
export function teamOverviewAddress(
  team: { url?: string | null },
  location: Pick<Location, 'hostname' | 'origin' | 'protocol'> = window.location,
  workspaceDomain: string = config.workspaceDomain,
): string {
  if (isDevelopmentHost(location.hostname) || !team.url) return `${location.origin}/overview`;
  return `${location.protocol}//${team.url}.${workspaceDomain}/overview`;
}
