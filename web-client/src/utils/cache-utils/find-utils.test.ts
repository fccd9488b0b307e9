import { gql, type ApolloClient } from '@apollo/client';
import { describe, expect, it, vi } from 'vitest';
import { GET_PRIVATS, GET_PROJECTS, GET_TAGS, GET_TASKS, GET_WALLS } from 'src/js/queries';
import type { Rec } from './cache-access';
import {
  buildSubtaskCountMap,
  findDocInCacheOrNot,
  findIdInCache,
  findItemInCache,
  findSprintInCache,
  findSubtasksInCache,
  findTaskInCache,
} from './find-utils';
import { newCache, privat, space, task, wall, write } from './test-fixtures';

describe('findItemInCache', () => {
  it('tries the chat type names in order before scanning', () => {
    const cache = newCache();
    write(cache, GET_PRIVATS, 'getPrivats', [privat('x1')]);
    write(cache, GET_TASKS, 'getTasksNew', [task('x1')], { project: 'p1' });
    expect(findIdInCache<Rec>(cache, 'x1')?.__typename).toBe('Task');
    expect(findItemInCache<Rec>(cache, 'x1', 'Privat')?.__typename).toBe('Privat');
  });

  it('falls back to a scan for records outside the chat types', () => {
    const cache = newCache();
    write(cache, GET_TAGS, 'getTags', [{ __typename: 'Tag', id: 'g1', name: 'Sprint 1', color: '#fff', isSprint: true, deletedAt: null }], {
      project: 'p1',
    });
    expect(findIdInCache<Rec>(cache, 'g1')?.name).toBe('Sprint 1');
    expect(findSprintInCache<Rec>(cache, 'g1')?.id).toBe('g1');
    expect(findItemInCache(cache, 'nothing')).toBeNull();
  });

  it('expands references: lists and single fields, keeping missing single targets and dropping missing elements', () => {
    const cache = newCache();
    write(cache, GET_PROJECTS, 'getProjects', [space('p1', { users: ['u1'] })]);
    write(cache, GET_TASKS, 'getTasksNew', [task('t1', { users: ['u1', 'u2'] })], { project: 'p1' });
    cache.evict({ id: 'User:u2' });
    // A dangling reference, as left behind by an eviction elsewhere (the cache warns about it).
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    cache.modify({ id: 'Task:t1', fields: { sprint: () => ({ __ref: 'Tag:gone' }) } });
    vi.mocked(console.warn).mockRestore();
    const found = findTaskInCache<Rec>(cache, 't1')!;
    expect(found.project).toMatchObject({ __typename: 'Project', id: 'p1', name: 'Space p1' });
    expect(found.project.users).toEqual([{ __typename: 'User', id: 'u1', isAuth: true }]);
    expect(found.users).toEqual([{ __typename: 'User', id: 'u1', isAuth: true }]);
    expect(found.stateProject).toEqual({ __typename: 'StateProject', id: 's1', icon: 100, value: 'Todo' });
    expect(found.sprint).toEqual({ __ref: 'Tag:gone' });
  });

  it('leaves a record already being expanded on the path as a reference', () => {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1'), task('t2', { parent: 't1' })], { project: 'p1' });
    cache.writeFragment({
      id: 'Task:t1',
      fragment: gql`
        fragment TestSubtasks on Task {
          subtasks { id }
        }
      `,
      data: { __typename: 'Task', subtasks: [{ __typename: 'Task', id: 't2' }] },
    });
    const parent = findTaskInCache<Rec>(cache, 't1')!;
    expect(parent.subtasks[0].id).toBe('t2');
    expect(parent.subtasks[0].parentTask).toEqual({ __ref: 'Task:t1' });
  });

  it('reduces the user of a time entry to its name and picture', () => {
    const cache = newCache();
    cache.writeFragment({
      id: 'Task:t1',
      fragment: gql`
        fragment TestEntries on Task {
          id
          trackingTimes { id duration user { id firstname lastname profileImg email } }
        }
      `,
      data: {
        __typename: 'Task',
        id: 't1',
        trackingTimes: [
          {
            __typename: 'TrackingTime',
            id: 'e1',
            duration: 5,
            user: { __typename: 'User', id: 'u1', firstname: 'Ann', lastname: 'Lee', profileImg: 'a.png', email: 'a@x.y' },
          },
        ],
      },
    });
    const found = findTaskInCache<Rec>(cache, 't1')!;
    expect(found.trackingTimes[0].user).toEqual({ __typename: 'User', id: 'u1', firstname: 'Ann', lastname: 'Lee', profileImg: 'a.png' });
  });

  it('reads the optimistic layer', () => {
    const cache = newCache();
    cache.recordOptimisticTransaction((c) => {
      c.writeFragment({
        id: 'Task:t9',
        fragment: gql`
          fragment TestName on Task {
            id
            name
          }
        `,
        data: { __typename: 'Task', id: 't9', name: 'Optimistic' },
      });
    }, 'layer');
    expect(findTaskInCache<Rec>(cache, 't9')?.name).toBe('Optimistic');
    cache.removeOptimistic('layer');
    expect(findTaskInCache(cache, 't9')).toBeNull();
  });
});

describe('scans', () => {
  it('see records of the optimistic layer, and a layer hides what it removed', () => {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1'), task('t2', { parent: 't1' })], { project: 'p1' });
    const fragment = gql`
      fragment TestParent on Task {
        id
        parentTask { id }
      }
    `;
    cache.recordOptimisticTransaction((c) => {
      c.writeFragment({ id: 'Task:t3', fragment, data: { __typename: 'Task', id: 't3', parentTask: { __typename: 'Task', id: 't1' } } });
      // A layer records a removal as the record with every field deleted.
      c.modify({ id: 'Task:t2', fields: (_value, { DELETE }) => DELETE });
    }, 'layer');
    expect(buildSubtaskCountMap(cache)).toEqual({ t1: 1 });
    expect(findSubtasksInCache<Rec>(cache, 't1').map((t) => t.id)).toEqual(['t3']);
    cache.removeOptimistic('layer');
    expect(buildSubtaskCountMap(cache)).toEqual({ t1: 1 });
    expect(findSubtasksInCache<Rec>(cache, 't1').map((t) => t.id)).toEqual(['t2']);
  });
});

describe('subtasks', () => {
  it('finds the subtasks of a parent and counts all parents in one scan', () => {
    const cache = newCache();
    write(
      cache,
      GET_TASKS,
      'getTasksNew',
      [task('t1'), task('t2', { parent: 't1' }), task('t3', { parent: 't1' }), task('t4', { parent: 't3' })],
      { project: 'p1' },
    );
    expect(findSubtasksInCache<Rec>(cache, 't1').map((t) => t.id).sort()).toEqual(['t2', 't3']);
    expect(buildSubtaskCountMap(cache)).toEqual({ t1: 2, t3: 1 });
  });
});

describe('findDocInCacheOrNot', () => {
  const fakeClient = (cache: ReturnType<typeof newCache>, query: () => Promise<unknown>) =>
    ({ cache, query: vi.fn(query) }) as unknown as ApolloClient<unknown> & { query: ReturnType<typeof vi.fn> };

  it('answers from the cache without asking the server', async () => {
    const cache = newCache();
    write(cache, GET_WALLS, 'getWalls', [wall('w1')], { project: 'p1' });
    const client = fakeClient(cache, async () => ({ data: { getWall: null } }));
    expect((await findDocInCacheOrNot<Rec>(client, 'w1', false))?.title).toBe('Doc w1');
    expect(client.query).not.toHaveBeenCalled();
  });

  it('asks the server only when allowed, and gives null on failure', async () => {
    const cache = newCache();
    const client = fakeClient(cache, async () => ({ data: { getWall: { id: 'w2', title: 'Remote' } } }));
    expect(await findDocInCacheOrNot(client, 'w2')).toBeNull();
    expect(await findDocInCacheOrNot<Rec>(client, 'w2', false)).toEqual({ id: 'w2', title: 'Remote' });
    const failing = fakeClient(cache, async () => {
      throw new Error('offline');
    });
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(await findDocInCacheOrNot(failing, 'w2', false)).toBeNull();
    expect(error).toHaveBeenCalled();
    error.mockRestore();
  });
});
