import { describe, expect, it } from 'vitest';
import type { User } from 'src/js/types';
import { sortProjects } from 'src/utils/sorting/sort-projects';
import { resolveUserRef, resolveUserRefs, withAssistant } from './assistant-user';
import { randomTagColor, tagTextColor } from './tag-colors';

const AI = { id: 'a1a1a1a1a1a1a1a1a1a1a1a1', email: 'zidud@example.test', picture: '/zidud.png' };
const ada: User = { id: 'u1', firstname: 'Ada', lastname: 'L' };

describe('the assistant among the users', () => {
  it.each([
    ['the server omits it', [ada]],
    ['the server lists it under another name', [ada, { id: AI.id, firstname: 'bot', lastname: '', profileImg: null }]],
  ])('appears exactly once, with its own name and picture, when %s', (_name, users) => {
    const list = withAssistant(users as User[], AI);
    const assistants = list.filter((u) => u.id === AI.id);
    expect(assistants).toHaveLength(1);
    expect(assistants[0]).toMatchObject({ firstname: 'Quorvane', lastname: 'Zidud', email: AI.email, profileImg: AI.picture });
    expect(list.find((u) => u.id === 'u1')).toEqual(ada);
  });

  const map = new Map(withAssistant([ada], AI).map((u) => [u.id, u]));
  it.each([
    ['a known user', { id: 'u1' }, ada],
    ['an unknown user stays as given', { id: 'zz' }, { id: 'zz' }],
    ['an unlisted assistant reference gets the overlay', { id: AI.id }, { firstname: 'Quorvane', lastname: 'Zidud' }],
    ['a reference without id gives nothing', { firstname: 'x' }, undefined],
    ['nothing gives nothing', null, undefined],
  ])('resolves %s', (_name, ref, expected) => {
    const resolved = resolveUserRef(ref as never, map, AI);
    if (expected === undefined) expect(resolved).toBeUndefined();
    else expect(resolved).toMatchObject(expected);
  });

  it.each([
    [[{ id: 'u1' }, { id: 'zz' }, {}], ['u1', 'zz']],
    ['not a list', []],
    [null, []],
  ])('resolves the list %j', (refs, ids) => {
    expect(resolveUserRefs(refs, map, AI).map((u) => u.id)).toEqual(ids);
  });
});

describe('sidebar order of spaces', () => {
  it.each([
    ['by position', [{ id: 'b', position: 200 }, { id: 'a', position: 100 }], ['a', 'b']],
    ['unplaced after placed', [{ id: 'u', position: 0 }, { id: 'p', position: 300 }, { id: 'n' }], ['p', 'u', 'n']],
    ['among unplaced, the personal space first', [{ id: 'u', position: 0 }, { id: 'me', position: 0, isPersonal: true }], ['me', 'u']],
    ['a placed personal space keeps its place', [{ id: 'me', position: 500, isPersonal: true }, { id: 'a', position: -100 }], ['a', 'me']],
  ])('%s', (_name, spaces, order) => {
    expect(sortProjects(spaces).map((s) => s.id)).toEqual(order);
  });
});

describe('tag colours', () => {
  it.each([
    ['#EEEBFF', '#3251DF'],
    ['#e6ffe6', '#1B5E20'],
    ['#123456', '#09323Ade'],
    [null, '#09323Ade'],
  ])('a tag on %s is written in %s', (background, text) => {
    expect(tagTextColor(background)).toBe(text);
  });

  it.each([
    [0, '#EEEBFF'],
    [0.99999, '#FFF5E6'],
  ])('random %f picks %s', (random, background) => {
    expect(randomTagColor(() => random).background).toBe(background);
  });
});
