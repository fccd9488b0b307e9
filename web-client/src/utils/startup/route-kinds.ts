// Readings of the current path that start-up decisions depend on.

const SPACE_PATH = /^\/([0-9a-fA-F]{24})(?:\/|$)/;

/** The space id of a path that begins with "/" and 24 hexadecimal digits. */
export function spaceIdFromPath(path: string): string | undefined {
  return SPACE_PATH.exec(path)?.[1];
}

/** The section word after the space id (or after "overview"). */
export function categoryFromPath(path: string): string | undefined {
  const [first, second] = path.split('/').filter(Boolean);
  if (first === undefined || second === undefined) return undefined;
  return spaceIdFromPath(path) !== undefined || first === 'overview' ? second : undefined;
}

function hasPrefix(path: string, prefix: string): boolean {
  return path === prefix || path.startsWith(`${prefix}/`);
}

/** Pages that need no dashboard data: no prefetch, no dashboard preload. */
export function isLightweightRoute(path: string): boolean {
  if (path === '/signin' || path === '/redirect') return true;
  return ['/signup', '/mobile', '/meetingroom', '/share', '/doceditor'].some((p) => hasPrefix(path, p));
}

/** Pages whose loading screen waits for the dashboard's painted layout. */
export function isDashboardRoute(path: string): boolean {
  if (path === '/') return true;
  if (['/chats', '/doceditor', '/overview'].some((p) => hasPrefix(path, p))) return true;
  return spaceIdFromPath(path) !== undefined;
}
