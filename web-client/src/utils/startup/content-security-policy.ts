// The page's Content-Security-Policy, written into the built entry page. Scripts and styles come
// from the client itself; connections go only to the servers the build names; frames only show
// stored files. A script injected through some rendering fault can then neither load more code
// nor send what it reads anywhere else.

export interface PolicySources {
  apiUrl: string;
  wsUrl: string;
  collabUrl: string;
  storageUrl: string;
  /** Error reporting's DSN, an address whose host receives the reports; empty when off. */
  errorReportingKey: string;
}

/** The scheme, host and port of an absolute address; undefined for anything else. */
export function originOf(address: string): string | undefined {
  try {
    const url = new URL(address);
    return url.host === '' ? undefined : `${url.protocol}//${url.host}`;
  } catch {
    return undefined;
  }
}

function socketTwin(origin: string): string {
  return origin.replace(/^http(s?):/, 'ws$1:');
}

function unique(values: (string | undefined)[]): string[] {
  return [...new Set(values.filter((v): v is string => v !== undefined && v !== ''))];
}

/**
 * The policy for `sources`. `inlineScriptHashes` are the base64 SHA-256 digests of the entry
 * page's own inline scripts, the only inline code allowed to run.
 */
export function contentSecurityPolicy(sources: PolicySources, inlineScriptHashes: string[] = []): string {
  const api = originOf(sources.apiUrl);
  const storage = originOf(sources.storageUrl);
  const connect = unique([
    "'self'",
    api,
    api === undefined ? undefined : socketTwin(api),
    originOf(sources.wsUrl),
    originOf(sources.collabUrl),
    storage,
    originOf(sources.errorReportingKey),
    'blob:',
    'data:',
  ]);
  const directives: [string, string[]][] = [
    ['default-src', ["'self'"]],
    ['script-src', ["'self'", ...inlineScriptHashes.map((h) => `'sha256-${h}'`)]],
    // Editor, menus and animations set style attributes and inject style elements at run time.
    ['style-src', ["'self'", "'unsafe-inline'"]],
    // Avatars and pictures in messages may come from any secure host.
    ['img-src', unique(["'self'", 'data:', 'blob:', 'https:', storage])],
    ['media-src', unique(["'self'", 'data:', 'blob:', storage])],
    ['font-src', ["'self'", 'data:']],
    ['connect-src', connect],
    ['worker-src', ["'self'", 'blob:']],
    // The gallery shows stored documents in frames; the mobile hand-over opens the app's scheme.
    ['frame-src', unique(["'self'", 'blob:', storage, 'quorvane:'])],
    ['object-src', ["'none'"]],
    ['base-uri', ["'self'"]],
    ['form-action', unique(["'self'", api])],
  ];
  return directives.map(([name, values]) => `${name} ${values.join(' ')}`).join('; ');
}
