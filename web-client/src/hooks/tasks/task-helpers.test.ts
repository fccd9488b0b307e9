import { describe, expect, it } from 'vitest';
import type { Task } from 'src/js/types';
import { isGithubPullRequest, parseHttpUrl } from './link-target';
import { branchName, taskCode } from './task-code';
import { uniqueEntries } from './use-add-time-entry';
import { copyPositions } from './use-task-duplicate';
import { defaultState } from './default-state';

describe('links', () => {
  it.each([
    ['https://github.com/acme/web/pull/42', true, true],
    ['http://example.com/page', true, false],
    ['https://github.com/acme/web/issues/42', true, false],
    ['javascript:alert(1)', false, false],
    ['data:text/html,<b>x</b>', false, false],
    ['file:///etc/passwd', false, false],
    ['not a url', false, false],
  ])('%s', (text, accepted, pullRequest) => {
    const url = parseHttpUrl(text);
    expect(Boolean(url)).toBe(accepted);
    if (url) expect(isGithubPullRequest(url)).toBe(pullRequest);
  });
});

describe('task codes', () => {
  it('copies the branch name with the space folder, prefix, code and slug', () => {
    expect(branchName({ idCode: '12', name: 'Fix: login page!' }, { name: 'Web App' })).toBe('web-app/WEB-12-fix-login-page');
    expect(branchName({ idCode: null, name: '!!!' }, { name: '', key: null })).toBe('TSK-000-task');
    expect(branchName({ idCode: '3', name: 'Go' }, { name: 'Web App', key: 'WA' })).toBe('web-app/WA-3-go');
    expect(taskCode({ idCode: '7' }, { name: 'web app' })).toBe('WEB-7');
    expect(taskCode({ idCode: null }, { name: 'web app' })).toBe('');
  });
});

describe('copies', () => {
  const t = (id: string, p: number): Task => ({ id, positionSection: p, positionDuedate: p, positionAsignee: p });
  it('sort right after the source, strictly before the next task, never tying', () => {
    const positions = copyPositions(t('a', 1), [t('a', 1), t('b', 1.000001), t('c', 5)]);
    expect(positions.positionSection).toBeGreaterThan(1);
    expect(positions.positionSection).toBeLessThan(1.000001);
    expect(copyPositions(t('c', 5), [t('a', 1), t('c', 5)]).positionSection).toBe(6);
  });
});

describe('time entries', () => {
  it('count an entry delivered twice once', () => {
    const list = uniqueEntries([{ id: 'e1', duration: 60 }, { id: 'e2', duration: 5 }, { id: 'e1', duration: 60 }]);
    expect(list.map((e) => e.id)).toEqual(['e1', 'e2']);
  });
});

describe('default state', () => {
  it('is backlog, else the first with icon 1, else the first', () => {
    expect(defaultState([{ id: 'a', value: 'Todo' }, { id: 'b', value: ' BackLog ' }])?.id).toBe('b');
    expect(defaultState([{ id: 'a', value: 'Todo', icon: 3 }, { id: 'b', value: 'Open', icon: 1 }])?.id).toBe('b');
    expect(defaultState([{ id: 'a', value: 'Todo' }])?.id).toBe('a');
    expect(defaultState([])).toBeUndefined();
  });
});
