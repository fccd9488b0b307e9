// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isDoneName, resolveDoneState } from './task-states';

describe('isDoneName', () => {
  it.each([
    ['Completed', true],
    [' done ', true],
    ['CLOSED', true],
    ['Finished', true],
    ['complete', true],
    ['Shipped', false],
    ['Done!', false],
    ['', false],
    [null, false],
  ])('%s → %s', (name, done) => {
    expect(isDoneName(name)).toBe(done);
  });
});

describe('resolveDoneState', () => {
  it('takes the first state with a finishing name in position order', () => {
    const states = [
      { id: 'c', value: 'Closed', position: 4 },
      { id: 'a', value: 'Backlog', position: 1 },
      { id: 'b', value: 'Done', position: 3 },
    ];
    expect(resolveDoneState(states)?.id).toBe('b');
  });

  it('falls back to the last state when no name marks an end', () => {
    const states = [
      { id: 'shipped', value: 'Shipped', position: 3 },
      { id: 'todo', value: 'To do', position: 1 },
      { id: 'doing', value: 'Doing' },
    ];
    expect(resolveDoneState(states)?.id).toBe('shipped');
  });

  it('has no finishing state without states', () => {
    expect(resolveDoneState([])).toBeUndefined();
    expect(resolveDoneState(undefined)).toBeUndefined();
  });
});
