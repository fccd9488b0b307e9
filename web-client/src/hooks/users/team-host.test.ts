import { describe, expect, it } from 'vitest';
import { splitFullName, capitalizeWords, codeDigits } from './auth-validation';
import { currentQuery } from './auth-address';
import { isLocalhost, teamAddress, teamHost } from './team-host';

describe('teamHost', () => {
  it.each([
    ['acme', 'quorvane.app', 'acme.quorvane.app'],
    ['ACME', 'quorvane.app', 'acme.quorvane.app'],
    [null, 'quorvane.app', 'app.quorvane.app'],
    ['', 'quorvane.app', 'app.quorvane.app'],
    // Values that would lead elsewhere fall back to the default sub-domain.
    ['evil.com/', 'quorvane.app', 'app.quorvane.app'],
    ['evil.com#', 'quorvane.app', 'app.quorvane.app'],
    ['x@evil.com', 'quorvane.app', 'app.quorvane.app'],
    ['evil.com:443', 'quorvane.app', 'app.quorvane.app'],
    ['a.evil', 'quorvane.app', 'app.quorvane.app'],
    ['-bad', 'quorvane.app', 'app.quorvane.app'],
    ['acme', 'quorvane.app:8443', 'acme.quorvane.app:8443'],
  ])('team %j under %s is %s', (url, domain, host) => {
    expect(teamHost(url, domain)).toBe(host);
  });

  it('keeps protocol and query; a development host keeps itself', () => {
    expect(teamAddress('acme', { protocol: 'https:', host: 'app.localhost', search: '?a=1' })).toBe('https://app.localhost/?a=1');
    expect(teamAddress('acme', { protocol: 'https:', host: 'app.quorvane.app', search: '?a=1' })).toMatch(/^https:\/\/acme\.[^/]+\/\?a=1$/);
  });

  it.each([
    ['localhost:3000', true],
    ['192.168.1.4:3000', true],
    ['pr-12.preview.quorvane.app', true],
    ['acme.quorvane.app', false],
  ])('%s is a development host: %s', (host, expected) => {
    expect(isLocalhost(host)).toBe(expected);
  });
});

describe('sign-up input', () => {
  it.each([
    ['Ann', 'Ann', ' '],
    ['  Ann   Marie  Lee ', 'Ann', 'Marie Lee'],
    ['Ann Lee', 'Ann', 'Lee'],
  ])('full name %j splits into %j / %j', (fullname, firstname, lastname) => {
    expect(splitFullName(fullname)).toEqual({ firstname, lastname });
  });

  it('capitalises every word as typed and keeps codes to six digits', () => {
    expect(capitalizeWords('aNN mARIE')).toBe('Ann Marie');
    expect(codeDigits('12a3 4-5678')).toBe('123456');
  });

  it('never carries a link token on to another address', () => {
    const place = { search: '?email=a%40b.c&token=secret&ref=x' } as Location;
    expect(currentQuery({ email: 'z@y.x' }, place)).toBe('?email=z%40y.x&ref=x');
  });
});
