import { afterEach, describe, expect, it } from 'vitest';
import { defaultDisplay, displayKey, effectiveDisplay, readCompletedWindow, readDisplay, writeDisplay } from './display-settings';
import { useCollapsedColumnsStore } from './collapsed-columns-state';

afterEach(() => localStorage.clear());

describe('stored display settings', () => {
  it('are kept per space, without the search text, and read back over the defaults', () => {
    const key = displayKey('space-1');
    expect(key).toBe('filters_space-1_tasks');
    writeDisplay(localStorage, key, { search: 'secret', group: 'duedate', order: 'name', asc: false });
    expect(JSON.parse(localStorage.getItem(key)!)).toEqual({ group: 'duedate', order: 'name', asc: false });
    expect(readDisplay(localStorage, key, defaultDisplay(true))).toMatchObject({ group: 'duedate', order: 'name', asc: false, completed: 'week', grid: true });
    // Another space still has its defaults.
    expect(readDisplay(localStorage, displayKey('space-2'), defaultDisplay(true)).group).toBe('section');
    expect(readCompletedWindow('space-1')).toBe('week');
  });

  it.each([
    ['not json', '{nope'],
    ['wrong types', JSON.stringify({ group: 'colour', grid: 'yes', completed: 'century' })],
    ['null', 'null'],
  ])('unreadable stored settings (%s) fall back to the defaults', (_name, raw) => {
    localStorage.setItem(displayKey('s'), raw);
    expect(readDisplay(localStorage, displayKey('s'), defaultDisplay(true))).toEqual(defaultDisplay(true));
  });

  it('all spaces always group by due date; a space route without category by state', () => {
    expect(effectiveDisplay({ group: 'assignee', grid: true }, { inSpace: false, category: 'tasks', kind: 'task' })).toMatchObject({ group: 'duedate', grid: false });
    expect(effectiveDisplay({ group: 'assignee' }, { inSpace: true, kind: 'task' }).group).toBe('section');
    expect(effectiveDisplay({ group: 'assignee', grid: false }, { inSpace: true, category: 'tasks', kind: 'task' })).toMatchObject({ group: 'assignee', grid: false });
  });
});

describe('hidden columns', () => {
  it('are stored per space under collapsed-columns-storage and survive a reload', async () => {
    useCollapsedColumnsStore.getState().toggleColumn('space-1', 'col-a');
    useCollapsedColumnsStore.getState().toggleColumn('space-2', 'col-b');
    useCollapsedColumnsStore.getState().toggleColumn('space-2', 'col-b');
    expect(JSON.parse(localStorage.getItem('collapsed-columns-storage')!).state.hidden).toEqual({ 'space-1': ['col-a'], 'space-2': [] });
    const stored = localStorage.getItem('collapsed-columns-storage')!;
    useCollapsedColumnsStore.setState({ hidden: {} });
    localStorage.setItem('collapsed-columns-storage', stored);
    await useCollapsedColumnsStore.persist.rehydrate();
    expect(useCollapsedColumnsStore.getState().isHidden('space-1', 'col-a')).toBe(true);
    expect(useCollapsedColumnsStore.getState().isHidden('space-2', 'col-b')).toBe(false);
  });
});

describe('dialog edits', async () => {
  const { editVariables } = await import('./use-task-draft');
  it('turn references into ids, keep a cleared list as null and leave entries out', () => {
    expect(
      editVariables('t1', {
        stateProject: { id: 's1' },
        sprint: null,
        users: [{ id: 'u1' }, { id: 'u2' }],
        length: { __typename: 'Length', hours: 2, minutes: 30, days: 0, weeks: 0 },
        trackingTimes: [{ id: 'e1' }],
        name: 'Renamed',
      }),
    ).toEqual({ id: 't1', stateProject: 's1', sprint: null, users: ['u1', 'u2'], length: { hours: 2, minutes: 30, days: 0, weeks: 0 }, name: 'Renamed' });
  });
});
