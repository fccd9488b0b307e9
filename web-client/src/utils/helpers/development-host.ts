// Development and staging hosts keep the current origin: team sub-domains do not exist there. A
// deployment names its own staging hosts in QV_PUBLIC_STAGING_HOSTS (comma-separated).
const env = import.meta.env as Record<string, string | undefined>;
const STAGING_HOSTS = (env.QV_PUBLIC_STAGING_HOSTS ?? '')
  .split(',')
  .map((h) => h.trim().toLowerCase())
  .filter(Boolean);

/** Labels that mark a preview or staging deployment wherever they stand in a host name. */
const STAGING_LABELS = new Set(['preview', 'staging']);

/** The host name alone, lower case: no port, no IPv6 brackets. */
function hostNameOf(host: string): string {
  const lower = host.trim().toLowerCase();
  try {
    return new URL(`http://${lower}`).hostname.replace(/^\[|\]$/g, '');
  } catch {
    return lower.replace(/^\[|\]$/g, '');
  }
}

function isPrivateIPv4(host: string): boolean {
  const parts = host.split('.');
  if (parts.length !== 4 || !parts.every((p) => /^\d{1,3}$/.test(p) && Number(p) <= 255)) return false;
  const [a, b] = parts.map(Number);
  return a === 127 || a === 10 || (a === 192 && b === 168) || (a === 172 && b >= 16 && b <= 31) || host === '0.0.0.0';
}

/**
 * Whether a host (with or without port) is a local, private-network, preview or staging host.
 * Names are compared by whole labels, so a team called "mypreview" is not taken for a preview.
 */
export function isDevelopmentHost(host: string, stagingHosts: readonly string[] = STAGING_HOSTS): boolean {
  const name = hostNameOf(host);
  if (!name) return false;
  if (name === '::1' || isPrivateIPv4(name)) return true;
  const labels = name.split('.');
  const last = labels[labels.length - 1];
  if (last === 'localhost' || last === 'local') return true;
  if (labels.some((label) => STAGING_LABELS.has(label))) return true;
  return stagingHosts.includes(name);
}
