import { describe, expect, it } from 'vitest';
import { isLocalhost } from 'src/hooks/users/team-host';
import { isDevelopmentHost } from './development-host';
import { isDevelopmentHost as teamSwitchCheck } from './team-address';

describe('development hosts', () => {
  it.each([
    ['localhost', true],
    ['localhost:3000', true],
    ['app.localhost:5173', true],
    ['printer.local', true],
    ['127.0.0.1:4000', true],
    ['0.0.0.0', true],
    ['[::1]:3000', true],
    ['10.2.3.4', true],
    ['172.16.0.5', true],
    ['172.31.255.1', true],
    ['192.168.1.4:3000', true],
    ['pr-12.preview.quorvane.app', true],
    ['staging.quorvane.app', true],
    // Whole labels only: a team's own name never makes its host a development one.
    ['mypreview.quorvane.app', false],
    ['staging-team.quorvane.app', false],
    ['acme.previews.quorvane.app', false],
    ['localhostel.quorvane.app', false],
    ['localize.quorvane.app', false],
    ['110.0.0.1', false],
    ['172.40.0.5', false],
    ['acme.quorvane.app', false],
  ])('%s: %s, the same for sign-in and for team switches', (host, expected) => {
    expect(isDevelopmentHost(host, [])).toBe(expected);
    expect(isLocalhost(host)).toBe(expected);
    expect(teamSwitchCheck(host.replace(/:\d+$/, ''), [])).toBe(expected);
  });

  it('counts the configured staging hosts', () => {
    expect(isDevelopmentHost('qa.example.com:8443', ['qa.example.com'])).toBe(true);
    expect(isDevelopmentHost('qa.example.com', [])).toBe(false);
  });
});
