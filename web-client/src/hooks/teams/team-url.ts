import { DEFAULT_TEAM_LABEL } from 'src/hooks/users/team-host';

/**
 * Labels a team cannot take as its address: the default address every team shares before it
 * chooses one, and the names the product's own services and pages live under or may need.
 */
export const RESERVED_TEAM_LABELS: ReadonlySet<string> = new Set([
  DEFAULT_TEAM_LABEL,
  'www',
  'api',
  'admin',
  'auth',
  'login',
  'signin',
  'signup',
  'account',
  'accounts',
  'billing',
  'collab',
  'collaboration',
  'ws',
  'cdn',
  'static',
  'assets',
  'files',
  'storage',
  'media',
  'mail',
  'email',
  'smtp',
  'status',
  'help',
  'support',
  'docs',
  'blog',
  'download',
  'downloads',
  'mobile',
  'dev',
  'staging',
  'preview',
  'test',
  'demo',
  'localhost',
]);

// One DNS label: letters, digits and inner hyphens, at most 63 characters.
const LABEL = /^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$/;

export type TeamUrlProblem = 'empty' | 'invalid' | 'reserved';

/** Why a custom team address cannot be used, or null when it can. */
export function teamUrlProblem(label: string): TeamUrlProblem | null {
  const value = label.trim().toLowerCase();
  if (!value) return 'empty';
  if (!LABEL.test(value)) return 'invalid';
  return RESERVED_TEAM_LABELS.has(value) ? 'reserved' : null;
}
