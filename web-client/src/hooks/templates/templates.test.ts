import { Kind, visit, type DocumentNode } from 'graphql';
import { describe, expect, it } from 'vitest';
import { recordingClient } from 'src/components/auth/auth-test-harness';
import { pickDraftState } from 'src/hooks/tags/pick-draft-state';
import type { StateProject } from 'src/js/types';
import { GET_TEMPLATES, SUB_TEMPLATE } from 'src/js/queries';
import { applySpaceStates } from './space-states';
import { copyAsTemplateTask } from './template-task';
import { getTemplateKind } from './template-kind';

const state = (id: string, value: string, position: number, icon = 6): StateProject => ({ __typename: 'StateProject', id, value, position, icon });

describe('the state a drafted list task lands in', () => {
  it.each([
    ['its own name in any case', [state('1', 'Backlog', 1), state('2', 'REVIEW', 2)], 'Review', '2'],
    ['backlog when its name is missing', [state('1', 'Todo', 1, 1), state('2', 'backlog', 2)], 'Review', '2'],
    ['the first state with icon 1 without a backlog', [state('1', 'Todo', 1), state('2', 'Doing', 2, 1)], 'Review', '2'],
    ['the first state otherwise', [state('1', 'Todo', 1), state('2', 'Doing', 2)], 'Review', '1'],
    ['backlog for a draft without a state', [state('1', 'Todo', 1), state('2', 'Backlog', 2)], undefined, '2'],
  ])('%s', (_, states, wanted, expected) => {
    expect(pickDraftState(states, wanted)?.id).toBe(expected);
  });
});

describe('template kinds', () => {
  const task = { id: 't' } as never;
  it.each([
    [{ type: 'doc' as const, tasks: [task] }, 'doc'],
    [{ spaces: [{ id: 's' }] as never }, 'space'],
    [{ docs: [{ id: 'd' }] as never }, 'doc'],
    [{ lists: [{ id: 'l' }] as never }, 'list'],
    [{ tasks: [task] }, 'task'],
    [{ tasks: [task, task, task] }, 'list'],
    [{}, 'list'],
  ])('%j is a %s template', (template, kind) => {
    expect(getTemplateKind(template)).toBe(kind);
  });
});

describe('applying a workflow to a space', () => {
  it('a two-state workflow over four states updates the first two in place and deletes the others', async () => {
    const existing = [state('s3', 'Review', 3), state('s1', 'Backlog', 1), state('s4', 'Done', 4), state('s2', 'Doing', 2)];
    const { client, sent } = recordingClient(({ name }) => {
      if (name === 'GetStatesProject') return { data: { getStatesProject: existing } };
      if (name === 'UpdateState') return { data: { updateState: existing[0] } };
      return { data: { deleteState: existing[0] } };
    });
    await applySpaceStates(client, 'p1', [
      { name: ' Ideas ', icon: 1 },
      { name: '   ', icon: 2 },
      { name: 'Shipped', icon: 140 },
    ]);
    const writes = sent.filter((s) => s.name !== 'GetStatesProject');
    expect(writes).toEqual([
      { name: 'UpdateState', variables: { state: 's1', value: 'Ideas', icon: 1, position: 1 } },
      { name: 'UpdateState', variables: { state: 's2', value: 'Shipped', icon: 140, position: 2 } },
      { name: 'DeleteState', variables: { state: 's3' } },
      { name: 'DeleteState', variables: { state: 's4' } },
    ]);
    // Read first to align, and again so the cache holds the final workflow.
    expect(sent.filter((s) => s.name === 'GetStatesProject')).toHaveLength(2);
  });

  it('a workflow of blank names sends nothing', async () => {
    const { client, sent } = recordingClient(() => ({ data: {} }));
    expect(await applySpaceStates(client, 'p1', [{ name: ' ', icon: 1 }])).toBe(false);
    expect(sent).toEqual([]);
  });
});

describe('what templates hand on to the tasks made from them', () => {
  /** The fields selected directly on the named field: name to the names selected under it. */
  function selectedOn(document: DocumentNode, parent: string): Map<string, string[]> {
    const fields = new Map<string, string[]>();
    visit(document, {
      Field(node) {
        if (node.name.value !== parent) return;
        for (const child of node.selectionSet?.selections ?? []) {
          if (child.kind !== Kind.FIELD) continue;
          fields.set(child.name.value, (child.selectionSet?.selections ?? []).map((s) => (s.kind === Kind.FIELD ? s.name.value : '')));
        }
      },
    });
    return fields;
  }

  it.each([
    ['GetTemplates', GET_TEMPLATES],
    ['SubTemplate', SUB_TEMPLATE],
  ])('%s reads the cover and the estimate of template tasks', (_name, document) => {
    const fields = selectedOn(document, 'tasks');
    expect(fields.has('cover')).toBe(true);
    expect(fields.get('length')).toEqual(['minutes', 'hours', 'days', 'weeks']);
  });

  it('a list task copied into a template keeps its estimate', async () => {
    const { client, sent } = recordingClient(() => ({ data: { setTask: { id: 'new' } } }));
    await copyAsTemplateTask(client as never, {
      name: 'Plan',
      cover: 'cover.png',
      length: { __typename: 'Length', minutes: 30, hours: 2, days: 0, weeks: 0 } as never,
    });
    expect(sent[0].variables).toMatchObject({ cover: 'cover.png', length: { minutes: 30, hours: 2, days: 0, weeks: 0 } });
    expect(sent[0].variables.length).not.toHaveProperty('__typename');
  });
});
