import { describe, expect, it } from 'vitest';
import type { FilterType } from 'src/js/types';
import { filterItems } from './filter-items';

const now = new Date(2024, 5, 15, 14, 0, 0);
const daysAgo = (days: number, hour = 12) => new Date(2024, 5, 15 - days, hour, 0, 0).toISOString();
const completedTask = (at: string | null, field: 'completedAt' | 'updatedAt' = 'completedAt') => ({
  __typename: 'Task',
  id: 't',
  stateProject: { id: 's', value: 'Completed' },
  completedAt: null,
  updatedAt: null,
  [field]: at,
});

describe('filterItems: completed window', () => {
  it.each([
    ['week keeps a task completed six days ago', 'week', completedTask(daysAgo(6)), true],
    ['week drops a task completed eight days ago', 'week', completedTask(daysAgo(8)), false],
    ['week keeps the whole first day of the window', 'week', completedTask(daysAgo(7, 0)), true],
    ['day keeps yesterday', 'day', completedTask(daysAgo(1, 1)), true],
    ['day drops two days ago', 'day', completedTask(daysAgo(2)), false],
    ['month keeps 29 days ago', 'month', completedTask(daysAgo(29)), true],
    ['falls back to updatedAt', 'week', completedTask(daysAgo(3), 'updatedAt'), true],
    ['drops a completed task without any date', 'week', completedTask(null), false],
    ['all keeps everything', 'all', completedTask(daysAgo(400)), true],
    ['an unknown window sets no cutoff', 'year', completedTask(daysAgo(400)), true],
    ['other states are not windowed', 'week', { ...completedTask(daysAgo(400)), stateProject: { value: 'Done' } }, true],
  ])('%s', (_name, completed, item, expected) => {
    expect(filterItems(item, { completed }, now)).toBe(expected);
  });
});

describe('filterItems: filter value', () => {
  const image = { __typename: 'File', id: 'f1', type: 'image/png', category: 'media' };
  const movie = { __typename: 'File', id: 'f2', type: 'video/mp4', category: 'media' };
  const pdf = { __typename: 'File', id: 'f3', type: 'application/pdf', category: 'document', folder: { id: 'd' } };
  const story = { __typename: 'File', id: 'f4', type: 'video/webm', category: 'story' };
  const task = {
    __typename: 'Task',
    id: 't',
    priority: 2,
    sprint: { id: 'list1' },
    tags: [{ id: 'tag1' }],
    users: [{ id: 'u1' }],
    author: { id: 'u9' },
    project: { id: 'p1' },
  };

  const cases: Array<[string, object, FilterType['filter'], boolean]> = [
    ['no filter', task, undefined, true],
    ['all', task, 'all', true],
    ['media keeps images', image, 'media', true],
    ['media keeps videos', movie, 'media', true],
    ['media drops a pdf', pdf, 'media', false],
    ['document keeps a pdf', pdf, 'document', true],
    ['document drops an image', image, 'document', false],
    ['photo', image, 'photo', true],
    ['video drops an image', image, 'video', false],
    ['pdf', pdf, 'pdf', true],
    ['story', story, 'story', true],
    ['story drops plain media', movie, 'story', false],
    ['folder keeps a foldered file', pdf, 'folder', true],
    ['folder drops a loose one', image, 'folder', false],
    ['high priority', task, 'high', true],
    ['urgent priority', task, 'urgent', false],
    ['low matches priority 0 only', { ...task, priority: 0 }, 'low', true],
    ['the list id', task, 'list1', true],
    ['a tag id', task, 'tag1', true],
    ['an assignee id', task, 'u1', true],
    ['the author id', task, 'u9', true],
    ['the space id', task, 'p1', true],
    ['an unrelated id', task, 'zzz', false],
  ];
  it.each(cases)('%s', (_name, item, filter, expected) => {
    expect(filterItems(item, { filter }, now)).toBe(expected);
  });
});
