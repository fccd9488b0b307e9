/** Only web addresses may be linked: anything else (javascript:, data:, file:) is refused. */
export function parseHttpUrl(text: string): URL | null {
  try {
    const url = new URL(text.trim());
    return url.protocol === 'http:' || url.protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

/** https://github.com/owner/repo/pull/123 */
export function isGithubPullRequest(url: URL): boolean {
  if (url.protocol !== 'https:' || url.hostname !== 'github.com') return false;
  const parts = url.pathname.split('/').filter(Boolean);
  return parts.length >= 4 && parts[2] === 'pull' && /^\d+$/.test(parts[3]);
}
