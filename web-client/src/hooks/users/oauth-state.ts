import { config } from 'src/utils/startup/config';
import { detectPlatform, type Platform } from 'src/utils/helpers/platform';

export interface OAuthState {
  project?: string;
  invited?: string;
  updated?: string;
  authType: 'signin';
  redirectUri: string;
  platform: Platform;
  queryParams: Record<string, string>;
}

export interface OAuthRouteParams {
  project?: string;
  invited?: string;
  user?: string;
}

export function buildOAuthState(params: OAuthRouteParams, location: Location = window.location): OAuthState {
  const state: OAuthState = {
    authType: 'signin',
    redirectUri: `${location.origin}/redirect`,
    platform: detectPlatform(),
    queryParams: Object.fromEntries(new URLSearchParams(location.search)),
  };
  if (params.project) state.project = params.project;
  if (params.invited && params.invited !== 'undefined') state.invited = params.invited;
  if (params.user) state.updated = params.user;
  return state;
}

/** JSON, then Base64 (of its UTF-8 bytes), then URL-encoded. */
export function encodeOAuthState(state: OAuthState): string {
  const bytes = new TextEncoder().encode(JSON.stringify(state));
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return encodeURIComponent(btoa(binary));
}

export function oauthStartAddress(provider: 'google' | 'apple', state: OAuthState): string {
  return `${config.apiUrl}/api/oauth/${provider}/start?state=${encodeOAuthState(state)}`;
}
