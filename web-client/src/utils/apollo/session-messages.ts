// Texts by which the workspace server says a session is missing or has run out.

const SESSION_FRAGMENTS = ['No access token', 'Token expired or invalid', 'jwt expired', 'JWT expired', 'token has expired'];
const SESSION_FRAGMENTS_LOWER = ['token expired', 'expired token'];

export function isSessionMessage(message: string): boolean {
  if (SESSION_FRAGMENTS.some((f) => message.includes(f))) return true;
  const lower = message.toLowerCase();
  return SESSION_FRAGMENTS_LOWER.some((f) => lower.includes(f));
}

export function isMissingSessionMessage(message: string): boolean {
  return message.includes('No access token');
}

/** Guests use meeting rooms without a session, so session errors there are expected. */
export function isMeetingRoomPath(path: string): boolean {
  return path.includes('meetingroom');
}
