import { gql } from '@apollo/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GET_TASK, GET_TASKS, GET_TASKS_CHAT, TASK_SELECTION } from 'src/js/queries';
import type { Rec } from './cache-access';
import { ids, newCache, task, write } from './test-fixtures';
import { updateTaskCache, updateTemplateCache } from './update-utils';

afterEach(() => vi.restoreAllMocks());

const taskFragment = gql(`fragment TestTask on Task { ${TASK_SELECTION} }`);
const trackingFragment = gql`
  fragment TestTracking on Task {
    trackingTimes { id duration }
  }
`;
const subtasksFragment = gql`
  fragment TestSubtasks on Task {
    id
    subtasks { id }
  }
`;


function isoDaysFromNow(days: number, hour = 12): string {
  const d = new Date();
  d.setDate(d.getDate() + days);
  d.setHours(hour, 0, 0, 0);
  return d.toISOString();
}

describe('updateTaskCache', () => {
  it('moves a task between state columns in one call: leaves the old list, is appended to the new one', () => {
    const cache = newCache();
    const todo = { project: 'p1', stateProject: 's1' };
    const done = { project: 'p1', stateProject: 's2' };
    write(cache, GET_TASKS, 'getTasksNew', [task('t1'), task('t2')], todo);
    write(cache, GET_TASKS, 'getTasksNew', [task('t3', { state: 's2' })], done);
    // What a board shows at every notification: the task is never in both columns or in neither.
    const snapshots: string[][][] = [];
    const snapshot = () => snapshots.push([ids(cache, GET_TASKS, 'getTasksNew', todo)!, ids(cache, GET_TASKS, 'getTasksNew', done)!]);
    const stops = [todo, done].map((variables) =>
      cache.watch({ query: GET_TASKS, variables, optimistic: true, immediate: true, callback: snapshot }),
    );
    snapshots.length = 0;

    updateTaskCache(cache, task('t1', { state: 's2' }));
    stops.forEach((stop) => stop());

    expect(ids(cache, GET_TASKS, 'getTasksNew', todo)).toEqual(['t2']);
    expect(ids(cache, GET_TASKS, 'getTasksNew', done)).toEqual(['t3', 't1']);
    expect(snapshots.length).toBeGreaterThan(0);
    for (const [before, after] of snapshots) expect(before.includes('t1')).not.toBe(after.includes('t1'));
  });

  type Case = [string, Rec, Rec, boolean];
  const cases: Case[] = [
    ['same space and state', { project: 'p1', stateProject: 's1' }, task('t9'), true],
    ['another space', { project: 'p2', stateProject: 's1' }, task('t9'), false],
    ['unknown space passes the space test', { project: 'p2' }, task('t9', { project: null }), true],
    ['another state', { project: 'p1', stateProject: 's2' }, task('t9'), false],
    ['a template task never enters a board', { project: 'p1', stateProject: 's1' }, task('t9', { isTemplate: true }), false],
    ['search text contained, case-insensitively', { project: 'p1', name: '  DESIGN ' }, task('t9', { name: 'New design brief' }), true],
    ['search text not contained', { project: 'p1', name: 'design' }, task('t9', { name: 'Budget' }), false],
    ['due today in the today column', { duedate: 'today' }, task('t9', { deadline: isoDaysFromNow(0) }), true],
    ['due later not in the today column', { duedate: 'today' }, task('t9', { deadline: isoDaysFromNow(30) }), false],
    ['no deadline in the unassigned column', { duedate: 'unassigned' }, task('t9'), true],
    ['recently takes every task', { duedate: 'recently' }, task('t9', { deadline: isoDaysFromNow(30) }), true],
    ['same assignees in another order', { assignees: ['u1', 'u2'] }, task('t9', { users: ['u2', 'u1'] }), true],
    ['a subset of the assignees', { assignees: ['u1'] }, task('t9', { users: ['u1', 'u2'] }), false],
    ['no assignees in the empty-assignee column', { assignees: [] }, task('t9'), true],
    ['assignees in the empty-assignee column', { assignees: [] }, task('t9', { users: ['u1'] }), false],
  ];

  it.each(cases)('new task, %s', (_name, variables, record, expected) => {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1')], variables);
    cache.writeFragment({ id: 'Task:t9', fragment: taskFragment, data: record });
    updateTaskCache(cache, record);
    expect(ids(cache, GET_TASKS, 'getTasksNew', variables)).toEqual(expected ? ['t1', 't9'] : ['t1']);
  });

  it('leaves a search list when renamed away from the search text and joins it when renamed back', () => {
    const cache = newCache();
    const search = { project: 'p1', name: 'design' };
    write(cache, GET_TASKS, 'getTasksNew', [task('t1', { name: 'Design review' })], search);
    updateTaskCache(cache, { ...task('t1'), name: 'Budget review' });
    expect(ids(cache, GET_TASKS, 'getTasksNew', search)).toEqual([]);
    updateTaskCache(cache, { ...task('t1'), name: 'Design budget' });
    expect(ids(cache, GET_TASKS, 'getTasksNew', search)).toEqual(['t1']);
    expect(cache.readQuery<Rec>({ query: GET_TASKS, variables: search })?.getTasksNew[0].name).toBe('Design budget');
  });

  it('never touches the chat-only task list', () => {
    const cache = newCache();
    write(cache, GET_TASKS_CHAT, 'getTasksNew', []);
    write(cache, GET_TASKS, 'getTasksNew', [], { project: 'p1' });
    updateTaskCache(cache, task('t1'));
    expect(ids(cache, GET_TASKS_CHAT, 'getTasksNew')).toEqual([]);
    expect(ids(cache, GET_TASKS, 'getTasksNew', { project: 'p1' })).toEqual(['t1']);
  });

  it('judges a partial record by its stored fields for what it does not carry', () => {
    const cache = newCache();
    const column = { project: 'p1', stateProject: 's1' };
    write(cache, GET_TASKS, 'getTasksNew', [task('t1')], column);
    updateTaskCache(cache, { id: 't1', name: 'Renamed' });
    expect(ids(cache, GET_TASKS, 'getTasksNew', column)).toEqual(['t1']);
  });

  it.each([
    ['deletedAt', { deletedAt: '2024-02-01T00:00:00.000Z' }],
    ['the client delete flag', { delete: true }],
  ])('removes and evicts a task carrying %s', (_name, signal) => {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1'), task('t2')], { project: 'p1' });
    write(cache, GET_TASKS, 'getTasksNew', [task('t1')], { duedate: 'recently' });
    updateTaskCache(cache, { id: 't1', ...signal });
    expect(ids(cache, GET_TASKS, 'getTasksNew', { project: 'p1' })).toEqual(['t2']);
    expect(ids(cache, GET_TASKS, 'getTasksNew', { duedate: 'recently' })).toEqual([]);
    expect(cache.extract()['Task:t1']).toBeUndefined();
  });

  it('refuses a task without id with a warning and changes nothing', () => {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1')], { project: 'p1' });
    const before = JSON.stringify(cache.extract());
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    updateTaskCache(cache, { name: 'No id' });
    expect(warn).toHaveBeenCalledWith('updateTaskCache called without task.id - this should not happen');
    expect(JSON.stringify(cache.extract())).toBe(before);
  });

  it('points the single-task query at the task', () => {
    const cache = newCache();
    cache.writeQuery({
      query: GET_TASK,
      variables: { id: 't1' },
      data: {
        getTask: {
          ...task('t1'),
          preview: '',
          githubLinks: [],
          length: null,
          cover: null,
          logo: null,
          author: null,
          trackingTimes: [],
          totalTrackedTime: 0,
        },
      },
    });
    updateTaskCache(cache, { ...task('t1'), name: 'Fresh name' });
    expect(cache.readQuery<Rec>({ query: GET_TASK, variables: { id: 't1' } })?.getTask.name).toBe('Fresh name');
  });

  it('writes nested records as references and sums tracked time', () => {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1')], { project: 'p1' });
    // Board lists do not select time entries: give the task some so the write has a field to replace.
    cache.writeFragment({
      id: 'Task:t1',
      fragment: trackingFragment,
      data: { __typename: 'Task', trackingTimes: [] },
    });
    updateTaskCache(cache, {
      id: 't1',
      users: [{ __typename: 'User', id: 'u7' }],
      trackingTimes: [
        { __typename: 'TrackingTime', id: 'e1', duration: 60 },
        { __typename: 'TrackingTime', id: 'e2', duration: null },
        { __typename: 'TrackingTime', id: 'e3', duration: 30 },
      ],
    });
    const stored = cache.extract()['Task:t1'] as Rec;
    expect(stored.users).toEqual([{ __ref: 'User:u7' }]);
    expect(stored.trackingTimes).toEqual([{ __ref: 'TrackingTime:e1' }, { __ref: 'TrackingTime:e2' }, { __ref: 'TrackingTime:e3' }]);
    expect(stored.totalTrackedTime).toBe(90);
  });

  it('logs with the record kind and returns when the cache fails', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const broken = { modify: () => { throw new Error('boom'); } } as never;
    expect(() => updateTaskCache(broken, task('t1'))).not.toThrow();
    expect(error).toHaveBeenCalledWith('Error updating task cache:', expect.any(Error));
  });
});

describe('updateTemplateCache', () => {
  it('appends a created template task to its parent once', () => {
    const cache = newCache();
    cache.writeFragment({
      id: 'Task:tp',
      fragment: subtasksFragment,
      data: { __typename: 'Task', id: 'tp', subtasks: [] },
    });
    const child = { ...task('tc', { isTemplate: true, parent: 'tp' }) };
    updateTemplateCache(cache, child);
    updateTemplateCache(cache, child);
    expect((cache.extract()['Task:tp'] as Rec).subtasks).toEqual([{ __ref: 'Task:tc' }]);
  });
});
