// Error reporting, analytics and page views. The outside services and their keys arrive with the
// telemetry work; until then these are the fixed points the start-up calls.

let sentryStarted = false;

/** First thing at start-up; active only in production builds with a key. */
export function initializeSentry(): void {
  sentryStarted = true;
}

export function isErrorReportingStarted(): boolean {
  return sentryStarted;
}

/** Starts the tag manager; scheduled for an idle moment. */
export function initializeAnalytics(): void {
  // No tag manager is configured for this build.
}

export function sendVirtualPageview(virtualPath: string, pageTitle: string): void {
  if (import.meta.env.DEV) console.debug('[Analytics] virtualPageview', { virtualPath, pageTitle });
}
