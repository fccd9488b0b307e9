// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { dueDateCategory } from './due-date';

// Local times: the categories follow the user's calendar, not UTC.
const now = new Date(2026, 2, 10, 15, 0); // 10 March 2026, 15:00
const at = (day: number, hours: number, minutes = 0) => new Date(2026, 2, day, hours, minutes).toISOString();

describe('dueDateCategory', () => {
  it.each([
    ['no deadline', null, 'unassigned'],
    ['an empty deadline', '', 'unassigned'],
    ['an unreadable deadline', 'soon', 'unassigned'],
    ['yesterday at 23:59', at(9, 23, 59), 'overdue'],
    ['today at 00:30', at(10, 0, 30), 'today'],
    ['today at 23:59', at(10, 23, 59), 'today'],
    ['tomorrow', at(11, 9), 'next7days'],
    ['the midnight that begins the seventh day', at(17, 0), 'next7days'],
    ['a minute after that midnight', at(17, 0, 1), 'later'],
    ['next month', at(40, 12), 'later'],
  ])('%s', (_case, deadline, category) => {
    expect(dueDateCategory(deadline, now)).toBe(category);
  });

  it('accepts Date values as well as ISO text', () => {
    expect(dueDateCategory(new Date(2026, 2, 10, 8), now)).toBe('today');
  });
});
