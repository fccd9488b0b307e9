import type { ApolloClient } from '@apollo/client';
import { SET_TASK } from 'src/js/queries';
import { generateCuid, type StateProject, type Task } from 'src/js/types';
import { updateTaskCache } from 'src/utils/cache-utils/update-utils';
import { pickDraftState } from './pick-draft-state';

/** A task drafted in the new-list dialog, possibly taken from a list template. */
export interface ListTaskDraft {
  key: string;
  name: string;
  color?: string | null;
  priority?: number | null;
  length?: unknown;
  cover?: string | null;
  stateName?: string | null;
}

/** The estimate as the create operation takes it, without the record's type name. */
function lengthInput(value: unknown): Record<string, unknown> | undefined {
  if (!value || typeof value !== 'object') return undefined;
  const { __typename: _type, ...length } = value as Record<string, unknown>;
  return length;
}

/**
 * Creates the drafts with a non-blank name in the new list, all at once. The drafts are sent
 * together, within one millisecond, so each takes the time plus its place in the draft list as
 * its positions: the list shows them in the order they were drafted.
 */
export async function createDraftedTasks(
  client: ApolloClient<unknown>,
  options: { drafts: readonly ListTaskDraft[]; states: readonly StateProject[]; projectId: string; listId: string; now?: number },
): Promise<void> {
  const now = options.now ?? Date.now();
  const states = [...options.states].sort((a, b) => (a.position ?? 0) - (b.position ?? 0));
  await Promise.all(
    options.drafts
      .filter((d) => d.name.trim())
      .map((d, index) => {
        const position = now + index;
        const state = pickDraftState(states, d.stateName);
        return client
          .mutate({
            mutation: SET_TASK,
            variables: {
              id: generateCuid(position),
              name: d.name.trim(),
              project: options.projectId,
              sprint: options.listId,
              color: d.color ?? undefined,
              priority: d.priority ?? undefined,
              length: lengthInput(d.length),
              cover: d.cover ?? undefined,
              stateProject: state?.id,
              positionSection: position,
              positionAsignee: position,
              positionDuedate: position,
            },
            update: (cache, result) => updateTaskCache(cache, (result.data as { setTask?: Task } | null)?.setTask),
          })
          .catch((error: unknown) => console.error('Drafted task not created:', error));
      }),
  );
}
