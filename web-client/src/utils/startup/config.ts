// Deployment values are fixed when the client is built (variables starting with QV_PUBLIC_), so
// one build serves one topology. Defaults are the local development servers.

function setting(value: string | undefined, fallback: string): string {
  return value !== undefined && value.trim() !== '' ? value.trim() : fallback;
}

type BuildEnv = Record<string, string | undefined>;

// Undefined when this module is read by the build itself rather than bundled into the client.
const env = (import.meta.env ?? {}) as BuildEnv;

function withoutTrailingSlash(address: string): string {
  return address.replace(/\/+$/, '');
}

/** The servers the client talks to, from the build's settings; the build reads them too. */
export function serverAddresses(from: BuildEnv) {
  return {
    /** HTTP base of the workspace server: GraphQL at its root, REST under `api/`. */
    apiUrl: withoutTrailingSlash(setting(from.QV_PUBLIC_API_URL, 'http://localhost:4000')),
    /** Subscription socket of the workspace server (graphql-transport-ws at its root). */
    wsUrl: withoutTrailingSlash(setting(from.QV_PUBLIC_WS_URL, 'ws://localhost:4000')),
    collabUrl: withoutTrailingSlash(setting(from.QV_PUBLIC_COLLAB_URL, 'ws://localhost:4001')),
    storageUrl: withoutTrailingSlash(setting(from.QV_PUBLIC_STORAGE_URL, 'http://127.0.0.1:4002')),
    errorReportingKey: from.QV_PUBLIC_SENTRY_DSN ?? '',
  };
}

const addresses = serverAddresses(env);

export const config = {
  apiUrl: addresses.apiUrl,
  wsUrl: addresses.wsUrl,
  collabUrl: addresses.collabUrl,
  storageUrl: addresses.storageUrl,
  /** Host of protected file storage; the storage host unless set apart. */
  protectedStorageHost: setting(env.QV_PUBLIC_STORAGE_PROTECTED_HOST, '127.0.0.1:4002'),
  /** Teams live on sub-domains of this domain. */
  workspaceDomain: setting(env.QV_PUBLIC_WORKSPACE_DOMAIN, 'localhost'),
  assistant: {
    id: setting(env.QV_PUBLIC_ASSISTANT_USER_ID, '000000000000000000000a11'),
    email: setting(env.QV_PUBLIC_ASSISTANT_EMAIL, 'zidud@quorvane.app'),
    picture: setting(env.QV_PUBLIC_ASSISTANT_PICTURE, '/images/zidud.svg'),
  },
  defaultTeamLogo: setting(env.QV_PUBLIC_DEFAULT_TEAM_LOGO, '/images/team.svg'),
  errorReportingKey: addresses.errorReportingKey,
  featureFlagClientKey: env.QV_PUBLIC_STATSIG_CLIENT_KEY ?? '',
  tagManagerContainer: env.QV_PUBLIC_GTM_ID ?? '',
  supportChatWebsiteId: env.QV_PUBLIC_CRISP_WEBSITE_ID ?? '',
  appVersion: setting(env.QV_PUBLIC_APP_VERSION, '1.0.0'),
} as const;

/** The GraphQL endpoint: the root path of the API host. */
export const graphqlHttpUrl = `${config.apiUrl}/`;
export const graphqlWsUrl = `${config.wsUrl}/`;
