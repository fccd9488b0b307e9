import { describe, expect, it } from 'vitest';
import { pageTitle } from './page-titles';
import { categoryFromPath, isDashboardRoute, isLightweightRoute, spaceIdFromPath } from './route-kinds';
import { initialTheme } from './theme';

const SPACE = '0123456789abcdef01234567';

describe('route readings', () => {
  it.each([
    ['/signin', true, false],
    ['/signin/x', false, false],
    ['/signup', true, false],
    ['/signup/user/u/1', true, false],
    ['/redirect', true, false],
    ['/mobile/a', true, false],
    ['/meetingroom/r', true, false],
    ['/share/doc/d', true, false],
    ['/doceditor/d', true, true],
    ['/', false, true],
    ['/chats/c', false, true],
    ['/overview', false, true],
    [`/${SPACE}`, false, true],
    [`/${SPACE}/tasks`, false, true],
    [`/${SPACE}x/tasks`, false, false],
    ['/settings', false, false],
  ])('%s: lightweight %s, dashboard %s', (path, lightweight, dashboard) => {
    expect(isLightweightRoute(path)).toBe(lightweight);
    expect(isDashboardRoute(path)).toBe(dashboard);
  });

  it.each([
    [`/${SPACE}/tasks/list1`, SPACE, 'tasks'],
    [`/${SPACE}`, SPACE, undefined],
    ['/overview/files', undefined, 'files'],
    ['/chats/abc', undefined, undefined],
  ])('%s: space %s, category %s', (path, space, category) => {
    expect(spaceIdFromPath(path)).toBe(space);
    expect(categoryFromPath(path)).toBe(category);
  });

  it.each([
    ['/signin', 'Sign In'],
    ['/signup/forgot', 'Forgot Password'],
    ['/signup/recover', 'Recover Password'],
    ['/signup/finish', 'Signup Finish'],
    ['/signup/verify', 'Verify Email'],
    ['/signup/invite/p', 'Signup Invite'],
    ['/signup/user/u/1', 'Signup User'],
    ['/meetingroom/r', 'Meetingroom'],
    ['/share/media/f', 'Share Media'],
    ['/share/doc/d', 'Share Doc'],
    ['/doceditor', 'Doc Editor'],
    ['/redirect', 'Redirect'],
    ['/mobile/x', 'Redirect'],
    [`/${SPACE}/tasks`, 'Platform'],
  ])('%s is reported as "%s"', (path, title) => {
    expect(pageTitle(path)).toBe(title);
  });

  it.each([
    ['/signin', 'true', 'light'],
    ['/signup/verify', 'true', 'light'],
    ['/overview', 'true', 'dark'],
    ['/overview', 'false', 'light'],
    ['/overview', null, 'light'],
  ])('%s with darkmode %s starts %s', (path, saved, theme) => {
    expect(initialTheme(path, { getItem: () => saved })).toBe(theme);
  });
});
