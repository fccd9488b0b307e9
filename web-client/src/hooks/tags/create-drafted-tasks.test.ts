import { describe, expect, it } from 'vitest';
import { recordingClient } from 'src/components/auth/auth-test-harness';
import type { StateProject } from 'src/js/types';
import { createDraftedTasks } from './create-drafted-tasks';

const states: StateProject[] = [{ __typename: 'StateProject', id: 's1', value: 'Backlog', position: 1, icon: 1 }];

describe('creating the tasks drafted for a new list', () => {
  it('positions them in draft order although they are sent in the same millisecond', async () => {
    const { client, sent } = recordingClient(({ variables }) => ({ data: { setTask: { id: variables.id } } }));
    const drafts = ['Write', 'Review', '   ', 'Ship'].map((name, i) => ({ key: `k${i}`, name }));
    await createDraftedTasks(client as never, { drafts, states, projectId: 'p1', listId: 'l1', now: 1_700_000_000_000 });
    expect(sent.map((s) => s.variables.name)).toEqual(['Write', 'Review', 'Ship']);
    for (const field of ['positionSection', 'positionAsignee', 'positionDuedate']) {
      const positions = sent.map((s) => s.variables[field] as number);
      expect(new Set(positions).size).toBe(3);
      expect([...positions].sort((a, b) => a - b)).toEqual(positions);
    }
    expect(new Set(sent.map((s) => s.variables.id)).size).toBe(3);
  });

  it('sends a template estimate without its type name', async () => {
    const { client, sent } = recordingClient(({ variables }) => ({ data: { setTask: { id: variables.id } } }));
    const drafts = [{ key: 'k', name: 'Plan', length: { __typename: 'Length', minutes: 0, hours: 3, days: 0, weeks: 0 } }];
    await createDraftedTasks(client as never, { drafts, states, projectId: 'p1', listId: 'l1' });
    expect(sent[0].variables.length).toEqual({ minutes: 0, hours: 3, days: 0, weeks: 0 });
  });
});
