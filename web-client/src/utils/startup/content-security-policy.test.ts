import { describe, expect, it } from 'vitest';
import { serverAddresses } from './config';
import { contentSecurityPolicy, originOf } from './content-security-policy';

function directive(policy: string, name: string): string[] {
  const found = policy.split('; ').find((d) => d.startsWith(`${name} `));
  return found === undefined ? [] : found.split(' ').slice(1);
}

describe('contentSecurityPolicy', () => {
  const built = serverAddresses({
    QV_PUBLIC_API_URL: 'https://api.example.test/',
    QV_PUBLIC_WS_URL: 'wss://live.example.test',
    QV_PUBLIC_COLLAB_URL: 'wss://collab.example.test/collaboration',
    QV_PUBLIC_STORAGE_URL: 'https://files.example.test:8443/bucket',
    QV_PUBLIC_SENTRY_DSN: 'https://key@reports.example.test/42',
  });

  it('lets the page reach exactly the servers the build names', () => {
    const connect = directive(contentSecurityPolicy(built), 'connect-src');
    expect(connect).toEqual(
      expect.arrayContaining([
        "'self'",
        'https://api.example.test',
        'wss://api.example.test',
        'wss://live.example.test',
        'wss://collab.example.test',
        'https://files.example.test:8443',
        'https://reports.example.test',
      ]),
    );
    expect(connect).not.toContain('*');
    expect(connect).not.toContain('https:');
  });

  it('runs no script but its own files and the inline scripts it was given', () => {
    const policy = contentSecurityPolicy(built, ['abc=']);
    expect(directive(policy, 'script-src')).toEqual(["'self'", "'sha256-abc='"]);
    expect(directive(policy, 'object-src')).toEqual(["'none'"]);
    expect(policy).not.toMatch(/unsafe-eval/);
  });

  it('takes the local defaults when the build names no servers', () => {
    const connect = directive(contentSecurityPolicy(serverAddresses({})), 'connect-src');
    expect(connect).toEqual(expect.arrayContaining(['http://localhost:4000', 'ws://localhost:4000', 'ws://localhost:4001', 'http://127.0.0.1:4002']));
  });

  it.each([
    ['https://a.test/x?y', 'https://a.test'],
    ['ws://localhost:4001', 'ws://localhost:4001'],
    ['', undefined],
    ['not an address', undefined],
  ])('reads the origin of %j', (address, origin) => {
    expect(originOf(address)).toBe(origin);
  });
});
