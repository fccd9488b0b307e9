/**
 * The browser's push-messaging token, or null when push messaging is not available. Push
 * messaging is not part of this build yet, so there is never a token to register.
 */
export async function getBrowserPushToken(): Promise<string | null> {
  return null;
}
