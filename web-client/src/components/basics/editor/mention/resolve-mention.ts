import { useApolloClient, type ApolloClient, type DocumentNode } from '@apollo/client';
import { useEffect, useState } from 'react';
import { GET_FILE, GET_FILES, GET_PROJECTS, GET_TASK, GET_TASKS_CHAT, GET_USERS, GET_WALL, GET_WALLS } from 'src/js/queries';
import type { MentionType } from './mention-types';

export type MentionRecord = Record<string, unknown> & { id: string };

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Client = ApolloClient<any>;

function cachedList(client: Client, query: DocumentNode, field: string): MentionRecord[] {
  try {
    const data = client.readQuery<Record<string, MentionRecord[] | null>>({ query });
    return data?.[field] ?? [];
  } catch {
    return [];
  }
}

const LISTS: Partial<Record<MentionType, [DocumentNode, string, (r: MentionRecord) => string | undefined][]>> = {
  user: [[GET_USERS, 'getUsers', (r) => `${r.firstname ?? ''} ${r.lastname ?? ''}`]],
  task: [[GET_TASKS_CHAT, 'getTasksNew', () => undefined]],
  space: [[GET_PROJECTS, 'getProjects', (r) => r.name as string | undefined]],
  doc: [[GET_WALLS, 'getWalls', (r) => r.title as string | undefined]],
  file: [[GET_FILES, 'getFiles', (r) => r.name as string | undefined]],
};

/** From the cached lists: by id, else (people, spaces, documents, files) by label. */
export function findMentionInCache(client: Client, type: MentionType, id: string, label: string): MentionRecord | null {
  for (const [query, field, labelOf] of LISTS[type] ?? []) {
    const records = cachedList(client, query, field);
    const byId = id ? records.find((r) => r.id === id) : undefined;
    if (byId) return byId;
    const byLabel = label ? records.find((r) => labelOf(r) === label) : undefined;
    if (byLabel) return byLabel;
  }
  return null;
}

const FETCH_BY_ID: Partial<Record<MentionType, [DocumentNode, string, string]>> = {
  task: [GET_TASK, 'getTask', 'id'],
  doc: [GET_WALL, 'getWall', 'id'],
  file: [GET_FILE, 'getFile', 'file'],
};

/**
 * The record behind a badge. Lookups that fail stay quiet (`silentError`): a badge of a deleted
 * or foreign record must not raise a toast for every reader of the document.
 */
export function useMentionRecord(type: MentionType, id: string, label: string, given?: MentionRecord | null) {
  const client = useApolloClient();
  const cached = given ?? findMentionInCache(client, type, id, label);
  const key = `${type}:${id}`;
  const [fetched, setFetched] = useState<{ key: string; record: MentionRecord | null } | null>(null);
  const needsFetch = cached === null && id !== '';

  useEffect(() => {
    if (!needsFetch) return undefined;
    let live = true;
    const fetchSpec = FETCH_BY_ID[type];
    const request = fetchSpec
      ? client
          .query<Record<string, MentionRecord | null>>({
            query: fetchSpec[0],
            variables: { [fetchSpec[2]]: id },
            fetchPolicy: 'cache-first',
            errorPolicy: 'all',
            context: { silentError: true },
          })
          .then((r) => r.data?.[fetchSpec[1]] ?? null)
      : type === 'space'
        ? client
            .query<{ getProjects: MentionRecord[] | null }>({
              query: GET_PROJECTS,
              fetchPolicy: 'cache-first',
              errorPolicy: 'all',
              context: { silentError: true },
            })
            .then((r) => r.data?.getProjects?.find((s) => s.id === id) ?? null)
        : Promise.resolve(null);
    request
      .then((record) => {
        if (live) setFetched({ key: `${type}:${id}`, record });
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [client, type, id, needsFetch]);

  return cached ?? (fetched?.key === key ? fetched.record : null);
}
