// Links in shared documents are written by other people: only web and mail targets may be
// followed, so a `javascript:` or `data:` address can never run in a reader's page.

const ALLOWED_SCHEMES = new Set(['http:', 'https:', 'mailto:']);

export function isAllowedLinkTarget(href: string | null | undefined): boolean {
  if (typeof href !== 'string') return false;
  const trimmed = href.trim();
  if (trimmed === '') return false;
  try {
    return ALLOWED_SCHEMES.has(new URL(trimmed).protocol);
  } catch {
    return false;
  }
}

/**
 * What a typed link becomes: an allowed address as it is, a bare host ("example.com/x") as an
 * https address, anything else nothing.
 */
export function safeLinkTarget(input: string): string | null {
  const trimmed = input.trim();
  if (isAllowedLinkTarget(trimmed)) return trimmed;
  if (/^[a-z][a-z0-9+.-]*:/i.test(trimmed) || trimmed.startsWith('//')) return null;
  const guessed = `https://${trimmed}`;
  if (!/^[^\s/?#]+\.[^\s/?#]+/.test(trimmed)) return null;
  return isAllowedLinkTarget(guessed) ? guessed : null;
}
