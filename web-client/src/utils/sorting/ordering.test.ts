import { describe, expect, it } from 'vitest';
import { calculateNewPosition, planPositionMove } from './calculate-new-position';
import { sortProjects } from './sort-projects';
import { sortSubtasks } from './sort-subtasks';

type Space = { id: string; position?: number | null; isPersonal?: boolean };
const spaces = (...positions: number[]): Space[] => positions.map((position, i) => ({ id: `s${i}`, position }));

describe('calculateNewPosition', () => {
  it.each([
    ['a one-element list', spaces(10), 0, 0, 100],
    ['the last to the top', spaces(10, 20, 30), 2, 0, -90],
    ['the first between the other two', spaces(10, 20, 30), 0, 1, 25],
    ['the first to the end', spaces(10, 20, 30), 0, 2, 130],
    ['indices in the order shown, whatever the order given', [{ id: 'c', position: 30 }, { id: 'a', position: 10 }, { id: 'b', position: 20 }], 2, 0, -90],
  ])('%s', (_name, items, from, to, expected) => {
    expect(calculateNewPosition(items, from, to)).toBe(expected);
  });

  it.each([
    ['to the top over 100', spaces(100, 200), 1, 0],
    ['to the end under -100', spaces(-200, -100), 0, 1],
    ['between -50 and 50', spaces(-50, 50, 70), 2, 1],
  ])('never computes exactly 0: %s', (_name, items, from, to) => {
    const ordered = sortProjects(items);
    const position = calculateNewPosition(items, from, to);
    expect(position).not.toBe(0);
    const others = ordered.filter((_, i) => i !== from).map((s) => s.position as number);
    const before = others[to - 1] ?? Number.NEGATIVE_INFINITY;
    const after = others[to] ?? Number.POSITIVE_INFINITY;
    expect(position).toBeGreaterThan(before);
    expect(position).toBeLessThan(after);
  });

  it('gives unplaced spaces real positions on the first drag', () => {
    const items: Space[] = [
      { id: 'a', position: 100 },
      { id: 'b', position: 0 },
      { id: 'c' },
      { id: 'd', position: 0 },
    ];
    const move = planPositionMove(items, 3, 1);
    expect(move.position).toBe(150);
    expect(move.placements.map((p) => [p.item.id, p.position])).toEqual([
      ['b', 200],
      ['c', 300],
      ['d', 150],
    ]);
  });

  // Every drop, applied with its placements, must show the list in the order the user dropped it.
  it('lands every drop where it was dropped, with no position at 0', () => {
    const lists: Space[][] = [
      [{ id: 'a', position: 10 }, { id: 'b', position: 20 }, { id: 'c', position: 30 }],
      [{ id: 'p', position: 0, isPersonal: true }, { id: 'x', position: 0 }, { id: 'y', position: 0 }],
      [{ id: 'a', position: -100 }, { id: 'b', position: 100 }, { id: 'c', position: 0 }, { id: 'p', position: 0, isPersonal: true }],
      [{ id: 'a', position: -150 }, { id: 'b', position: -50 }, { id: 'c' }, { id: 'd' }, { id: 'e', position: 50 }],
    ];
    for (const list of lists) {
      const shown = sortProjects(list).map((s) => s.id);
      for (let from = 0; from < list.length; from += 1) {
        for (let to = 0; to < list.length; to += 1) {
          if (from === to) continue;
          const { placements } = planPositionMove(list, from, to);
          const placed = new Map(placements.map((p) => [p.item.id, p.position]));
          const after = list.map((s) => ({ ...s, position: placed.get(s.id) ?? s.position }));
          const expected = shown.filter((_, i) => i !== from);
          expected.splice(to, 0, shown[from]);
          expect(sortProjects(after).map((s) => s.id), `${shown} ${from}→${to}`).toEqual(expected);
          for (const p of placements) expect(p.position).not.toBe(0);
        }
      }
    }
  });

  it('orders subtasks as the subtask panel shows them', () => {
    const subtasks = [
      { id: 'new', userPosition: 0, createdAt: '2024-02-01T00:00:00.000Z' },
      { id: 'old', userPosition: 0, createdAt: '2024-01-01T00:00:00.000Z' },
      { id: 'placed', userPosition: 5, createdAt: '2024-03-01T00:00:00.000Z' },
    ];
    expect(sortSubtasks(subtasks).map((s) => s.id)).toEqual(['placed', 'old', 'new']);
    // Moving "new" (shown last) above "old": between 5 and old's assigned place.
    const move = planPositionMove(subtasks, 2, 1, 'userPosition');
    const placed = new Map(move.placements.map((p) => [p.item.id, p.position]));
    const after = subtasks.map((s) => ({ ...s, userPosition: placed.get(s.id) ?? s.userPosition }));
    expect(sortSubtasks(after).map((s) => s.id)).toEqual(['placed', 'new', 'old']);
  });
});

describe('sortSubtasks', () => {
  it.each([
    ['placed ascending', [{ id: 'b', userPosition: 2 }, { id: 'a', userPosition: 1 }], ['a', 'b']],
    ['unplaced after placed', [{ id: 'u' }, { id: 'p', userPosition: -3 }], ['p', 'u']],
    [
      'two unplaced: older first',
      [
        { id: 'young', createdAt: '2024-05-01T00:00:00.000Z' },
        { id: 'old', createdAt: '2023-05-01T00:00:00.000Z' },
      ],
      ['old', 'young'],
    ],
  ])('%s', (_name, list, expected) => {
    expect(sortSubtasks(list).map((s) => s.id)).toEqual(expected);
  });
});
