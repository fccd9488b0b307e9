// Sign-in and sign-up outcomes for product analytics. The analytics client is not wired into this
// build yet; events go to the console in development only.

export type AuthEvent =
  | 'auth_login_attempted'
  | 'auth_login_successful'
  | 'auth_signup_started'
  | 'auth_signup_completed'
  | 'auth_password_reset_requested'
  | 'auth_password_updated'
  | 'auth_logout'
  | 'user_device_token_updated'
  | 'userCreated'
  | 'userConfirmed';

export function reportAuthEvent(event: AuthEvent, metadata: Record<string, string> = {}): void {
  if (import.meta.env.DEV) console.debug('[Analytics]', event, metadata);
}

/** Identifies the signed-in user to analytics. */
export function identifyUser(id: string, email?: string | null): void {
  if (import.meta.env.DEV) console.debug('[Analytics] identify', { id, email });
}
