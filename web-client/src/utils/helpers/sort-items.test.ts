import { describe, expect, it } from 'vitest';
import type { FilterType } from 'src/js/types';
import { findHighestPosition, findLowestPosition } from './find-highest-position';
import { sortByCreatedAt, sortByLastMessage } from './sorters';
import { sortItems } from './sort-items';

type Item = Record<string, unknown> & { id: string };
const order = (items: Item[], settings: FilterType) => [...items].sort((a, b) => sortItems(a, b, settings)).map((i) => i.id);

describe('sortItems', () => {
  const tasks: Item[] = [
    { __typename: 'Task', id: 'none', name: 'beta', priority: null, deadline: null, positionSection: 3, positionDuedate: 1 },
    { __typename: 'Task', id: 'urgent', name: 'Alpha', priority: 3, deadline: '2024-01-02T00:00:00.000Z', positionSection: 1, positionDuedate: 3 },
    { __typename: 'Task', id: 'low', name: 'gamma', priority: 0, deadline: '2024-03-01T00:00:00.000Z', positionSection: 2, positionDuedate: 2 },
    { __typename: 'Task', id: 'normal', name: 'Delta', priority: 1, deadline: '2024-02-01T00:00:00.000Z', positionSection: 4, positionDuedate: 4 },
  ];

  it.each([
    ['by name in collation order', { order: 'name' }, ['urgent', 'none', 'normal', 'low']],
    ['by priority, none counted as normal', { order: 'priority' }, ['low', 'none', 'normal', 'urgent']],
    ['later deadline first, none last', { order: 'duedate' }, ['low', 'normal', 'urgent', 'none']],
    ['reversed when asc is false', { order: 'priority', asc: false }, ['urgent', 'none', 'normal', 'low']],
    ['default: by the grouping position', { group: 'section' }, ['urgent', 'low', 'none', 'normal']],
    ['default under due-date grouping', { group: 'duedate' }, ['none', 'low', 'urgent', 'normal']],
  ] as const)('%s', (_name, settings, expected) => {
    expect(order(tasks, settings as FilterType)).toEqual(expected);
  });

  it.each([
    [
      'two folders by name',
      [
        { __typename: 'Folder', id: 'b', name: 'Beta', upfolder: null },
        { __typename: 'Folder', id: 'a', name: 'alpha', upfolder: null },
      ],
      ['a', 'b'],
    ],
    [
      'two files newer first',
      [
        { __typename: 'File', id: 'old', type: 'image/png', category: 'media', createdAt: '2024-01-01T00:00:00.000Z' },
        { __typename: 'File', id: 'new', type: 'image/png', category: 'media', createdAt: '2024-02-01T00:00:00.000Z' },
      ],
      ['new', 'old'],
    ],
    [
      'two documents most recently updated first',
      [
        { __typename: 'Wall', id: 'old', title: 'x', updatedAt: '2024-01-01T00:00:00.000Z' },
        { __typename: 'Wall', id: 'new', title: 'y', updatedAt: '2024-02-01T00:00:00.000Z' },
      ],
      ['new', 'old'],
    ],
  ])('default order: %s', (_name, items, expected) => {
    expect(order(items as Item[], {})).toEqual(expected);
  });

  it('orders by the first assignee, else the author', () => {
    const items: Item[] = [
      { id: 'zed', users: [{ firstname: 'Zed', lastname: 'A' }] },
      { id: 'nobody', users: [] },
      { id: 'amy', author: { firstname: 'Amy', lastname: 'B' } },
    ];
    expect(order(items, { order: 'assignee' })).toEqual(['nobody', 'amy', 'zed']);
  });

  it('puts unshared first and sorts untitled items as "Untitled"', () => {
    expect(order([{ id: 's', shared: true }, { id: 'u', shared: false }], { order: 'shared' })).toEqual(['u', 's']);
    expect(order([{ id: 'x', title: 'Zulu' }, { id: 'untitled' }], { order: 'title' })).toEqual(['untitled', 'x']);
  });
});

describe('positions of new tasks', () => {
  it.each([
    ['an empty list', [], 0, 0],
    ['a missing list', undefined, 0, 0],
    ['mixed values', [{ positionSection: 3 }, { positionSection: -1 }, { positionSection: null }, {}], 3, -1],
  ])('%s', (_name, list, highest, lowest) => {
    expect(findHighestPosition(list, 'positionSection')).toBe(highest);
    expect(findLowestPosition(list, 'positionSection')).toBe(lowest);
  });

  it('gives the first subtask of a task position 1', () => {
    expect(findHighestPosition([], 'userPosition') + 1).toBe(1);
  });
});

describe('sorters', () => {
  it('orders chat rows newest last message first, rows without one last, ties stable', () => {
    const rows = [
      { id: 'none', lastMessage: null },
      { id: 'old', lastMessage: '2024-01-01T00:00:00.000Z' },
      { id: 'tie1', lastMessage: '2024-02-01T00:00:00.000Z' },
      { id: 'tie2', lastMessage: '2024-02-01T00:00:00.000Z' },
    ];
    expect(sortByLastMessage(rows).map((r) => r.id)).toEqual(['tie1', 'tie2', 'old', 'none']);
  });

  it('orders messages newest first', () => {
    const items = [
      { id: 'a', createdAt: '2024-01-01T00:00:00.000Z' },
      { id: 'b', createdAt: '2024-03-01T00:00:00.000Z' },
    ];
    expect(sortByCreatedAt(items).map((r) => r.id)).toEqual(['b', 'a']);
  });
});
