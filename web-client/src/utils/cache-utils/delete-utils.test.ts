import { afterEach, describe, expect, it, vi } from 'vitest';
import { GET_EVENTS_TASKS, GET_FILES, GET_TASKS } from 'src/js/queries';
import {
  removeFileFromCache,
  removeMultipleFilesFromCache,
  removeMultipleItemsFromCache,
  removeTaskEventFromCache,
  removeTaskWithSubtasksFromCache,
} from './delete-utils';
import { file, ids, newCache, task, write } from './test-fixtures';

afterEach(() => vi.restoreAllMocks());

describe('removal helpers', () => {
  it('filters a file out of every variant and evicts it', () => {
    const cache = newCache();
    write(cache, GET_FILES, 'getFiles', [file('f1'), file('f2')], { project: 'p1' });
    write(cache, GET_FILES, 'getFiles', [file('f1')], {});
    removeFileFromCache(cache, 'f1');
    expect(ids(cache, GET_FILES, 'getFiles', { project: 'p1' })).toEqual(['f2']);
    expect(ids(cache, GET_FILES, 'getFiles', {})).toEqual([]);
    expect(cache.extract()['File:f1']).toBeUndefined();
  });

  it('removes several files in one pass and ignores an empty set', () => {
    const cache = newCache();
    write(cache, GET_FILES, 'getFiles', [file('f1'), file('f2'), file('f3')], { project: 'p1' });
    const modify = vi.spyOn(cache, 'modify');
    removeMultipleFilesFromCache(cache, []);
    expect(modify).not.toHaveBeenCalled();
    removeMultipleFilesFromCache(cache, ['f1', 'f3']);
    expect(modify).toHaveBeenCalledTimes(1);
    expect(ids(cache, GET_FILES, 'getFiles', { project: 'p1' })).toEqual(['f2']);
  });

  it('without a type name only sweeps the record once nothing refers to it', () => {
    const cache = newCache();
    write(cache, GET_FILES, 'getFiles', [file('f1')], { project: 'p1' });
    removeMultipleItemsFromCache(cache, ['f1'], 'getFiles');
    expect(ids(cache, GET_FILES, 'getFiles', { project: 'p1' })).toEqual([]);
    expect(cache.extract()['File:f1']).toBeUndefined();
  });

  it('removes a task with its subtasks from every task list', () => {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1'), task('t2', { parent: 't1' }), task('t3'), task('t4', { parent: 't3' })], {
      project: 'p1',
    });
    removeTaskWithSubtasksFromCache(cache, 't1');
    expect(ids(cache, GET_TASKS, 'getTasksNew', { project: 'p1' })).toEqual(['t3', 't4']);
  });

  it('removes the deadline rows of a task', () => {
    const cache = newCache();
    const row = (location: string) => ({
      __typename: 'EventCalendar',
      title: location,
      description: null,
      start: null,
      end: null,
      location,
      calendar: 'tasks',
      project: null,
    });
    write(cache, GET_EVENTS_TASKS, 'getEventsTasks', [row('t1'), row('t2'), row('t1')]);
    removeTaskEventFromCache(cache, 't1');
    const rows = cache.readQuery<{ getEventsTasks: { location: string }[] }>({ query: GET_EVENTS_TASKS })!.getEventsTasks;
    expect(rows.map((r) => r.location)).toEqual(['t2']);
  });

  it('logs with the record kind and returns when the cache fails', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const broken = { modify: () => { throw new Error('boom'); } } as never;
    expect(() => removeFileFromCache(broken, 'f1')).not.toThrow();
    expect(error).toHaveBeenCalledWith('Error removing File from cache:', expect.any(Error));
  });
});
