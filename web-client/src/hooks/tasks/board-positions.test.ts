import { describe, expect, it } from 'vitest';
import type { BoardColumn, Task } from 'src/js/types';
import { MIN_POSITION_GAP, planColumnDrop } from './board-positions';
import { planCardDrop } from './card-drop';

const tasks = (...positions: (number | null)[]): Task[] => positions.map((p, i) => ({ id: `t${i}`, positionSection: p }));

describe('drop positions', () => {
  it.each([
    { name: 'between 1 and 2', column: tasks(1, 2), index: 1, position: 1.5 },
    { name: 'top of a column starting at -3', column: tasks(-3, 5), index: 0, position: -4 },
    { name: 'empty column', column: tasks(), index: 0, position: 1 },
    { name: 'end takes the highest plus 1', column: tasks(4, 9, 2), index: 3, position: 10 },
    { name: 'a missing position counts as 1', column: tasks(null, 3), index: 1, position: 2 },
  ])('$name', ({ column, index, position }) => {
    expect(planColumnDrop(column, index, 'positionSection')).toEqual({ position, renumbered: [] });
  });

  it('renumbers the column when the neighbours leave no room for a distinct mean', () => {
    const a = 1;
    const b = a + MIN_POSITION_GAP / 4;
    const plan = planColumnDrop(tasks(a, b, 7), 1, 'positionSection');
    expect(plan.position).toBe(2);
    // The others get whole places around the dropped one; t0 is already at 1.
    expect(plan.renumbered).toEqual([
      { id: 't1', position: 3 },
      { id: 't2', position: 4 },
    ]);
  });

  it('keeps renumbering to tasks whose place actually changes', () => {
    const plan = planColumnDrop(tasks(1, 1, 3), 1, 'positionSection');
    expect(plan.position).toBe(2);
    expect(plan.renumbered).toEqual([{ id: 't1', position: 3 }, { id: 't2', position: 4 }]);
  });
});

const todo: BoardColumn = { id: 's-todo', value: 'Todo' };
const done: BoardColumn = { id: 's-done', value: 'Done' };

describe('card drops', () => {
  const column = tasks(1, 2, 3).map((t) => ({ ...t, stateProject: { id: 's-todo' } }));

  it('moving down within a column takes the card out before computing', () => {
    // t0 dropped just below t1: between t1 (2) and t2 (3).
    const edits = planCardDrop({ task: column[0], fromColumnId: 's-todo', toColumn: todo, toIndex: 1, group: 'section', filters: {}, shown: column });
    expect(edits).toEqual([{ id: 't0', positionSection: 2.5 }]);
  });

  it('a drop on its own place sends nothing', () => {
    expect(planCardDrop({ task: column[1], fromColumnId: 's-todo', toColumn: todo, toIndex: 1, group: 'section', filters: {}, shown: column })).toEqual([]);
  });

  it('a drop into another column sends the state and the place', () => {
    const other = { id: 'x', positionSection: 5, stateProject: { id: 's-done' } };
    const edits = planCardDrop({ task: column[2], fromColumnId: 's-todo', toColumn: done, toIndex: 0, group: 'section', filters: {}, shown: [other] });
    expect(edits).toEqual([{ id: 't2', positionSection: 4, stateProject: 's-done' }]);
  });

  it.each([
    { filters: { order: 'name' }, name: 'ordered by name' },
    { filters: { order: 'default', asc: false }, name: 'descending' },
  ])('$name: only the column changes, a drop within one column changes nothing', ({ filters }) => {
    const other = { id: 'x', positionSection: 5 };
    expect(planCardDrop({ task: column[0], fromColumnId: 's-todo', toColumn: done, toIndex: 0, group: 'section', filters, shown: [other] })).toEqual([
      { id: 't0', stateProject: 's-done' },
    ]);
    expect(planCardDrop({ task: column[0], fromColumnId: 's-todo', toColumn: todo, toIndex: 2, group: 'section', filters, shown: column })).toEqual([]);
  });

  it('due-date and assignee columns carry their meaning', () => {
    const now = new Date(2026, 4, 10, 15, 30);
    const overdue = planCardDrop({ task: column[0], fromColumnId: 'today', toColumn: { id: 'overdue' }, toIndex: 0, group: 'duedate', filters: {}, shown: [], now });
    expect(overdue).toEqual([{ id: 't0', positionDuedate: 1, deadline: new Date(2026, 4, 9).toISOString() }]);
    const none = planCardDrop({ task: column[0], fromColumnId: 'today', toColumn: { id: 'unassigned' }, toIndex: 0, group: 'duedate', filters: {}, shown: [], now });
    expect(none[0].deadline).toBeNull();
    const pair = planCardDrop({ task: column[0], fromColumnId: 'no-assignees', toColumn: { id: 'a-b', ids: ['a', 'b'] }, toIndex: 0, group: 'assignee', filters: {}, shown: [] });
    expect(pair).toEqual([{ id: 't0', positionAsignee: 1, users: ['a', 'b'] }]);
    const nobody = planCardDrop({ task: column[0], fromColumnId: 'a-b', toColumn: { id: 'no-assignees', ids: [] }, toIndex: 0, group: 'assignee', filters: {}, shown: [] });
    expect(nobody[0].users).toEqual([]);
  });
});
