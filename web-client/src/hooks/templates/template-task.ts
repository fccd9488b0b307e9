import type { ApolloClient } from '@apollo/client';
import { SET_TASK } from 'src/js/queries';
import { generateCuid, type Task } from 'src/js/types';

type Client = ApolloClient<unknown>;

function idOf(value: unknown): string | undefined {
  return value && typeof value === 'object' && 'id' in value ? String((value as { id: unknown }).id) : undefined;
}

/** The estimate as the edit operations take it, without the record's type name. */
function lengthInput(value: unknown): Record<string, unknown> | undefined {
  if (!value || typeof value !== 'object') return undefined;
  const { __typename: _type, ...length } = value as Record<string, unknown>;
  return length;
}

/** A template task copying a list task's fields; resolves the new task's id, or null. */
export async function copyAsTemplateTask(client: Client, source: Partial<Task> & Record<string, unknown>): Promise<string | null> {
  const now = Date.now();
  const id = generateCuid(now);
  const users = Array.isArray(source.users) ? source.users.map(idOf).filter(Boolean) : [];
  const tags = Array.isArray(source.tags) ? source.tags.map(idOf).filter(Boolean) : [];
  const files = Array.isArray(source.files) ? source.files.map(idOf).filter(Boolean) : [];
  const { data } = await client.mutate<{ setTask: { id: string } | null }>({
    mutation: SET_TASK,
    variables: {
      id,
      isTemplate: true,
      name: String(source.name ?? '').trim() || 'Untitled',
      stateProject: idOf(source.stateProject),
      project: idOf(source.project),
      color: source.color ?? undefined,
      sprint: idOf(source.sprint),
      users,
      logo: source.logo ?? undefined,
      cover: source.cover ?? undefined,
      length: lengthInput(source.length),
      files,
      deadline: source.deadline ?? undefined,
      priority: source.priority ?? undefined,
      tags,
      recurrentFrequency: source.recurrentFrequency ?? undefined,
      recurrentAmount: source.recurrentAmount ?? undefined,
      positionSection: now,
      positionAsignee: now,
      positionDuedate: now,
    },
  });
  return data?.setTask?.id ?? null;
}
