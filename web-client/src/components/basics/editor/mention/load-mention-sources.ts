import type { ApolloClient, DocumentNode, NormalizedCacheObject } from '@apollo/client';
import { GET_FILES, GET_PROJECTS, GET_TASKS_CHAT, GET_TEAM, GET_USERS, GET_WALLS } from 'src/js/queries';
import type { MentionDoc, MentionFile, MentionPerson, MentionSpace, MentionTask } from './mention-items';

type Client = ApolloClient<NormalizedCacheObject> | ApolloClient<unknown>;

/** One list for the suggestions; a list the server cannot give simply stays empty. */
async function list<T>(client: Client, query: DocumentNode, field: string, variables?: Record<string, unknown>): Promise<T[]> {
  try {
    const { data } = await client.query<Record<string, T[] | null>>({
      query,
      variables,
      fetchPolicy: 'cache-first',
      errorPolicy: 'all',
      context: { silentError: true },
    });
    return data?.[field] ?? [];
  } catch {
    return [];
  }
}

export interface PeopleSources {
  users: MentionPerson[];
  includeAssistant: boolean;
}

export async function loadPeople(client: Client, spaceId?: string | null): Promise<PeopleSources> {
  const [users, team] = await Promise.all([
    list<MentionPerson>(client, GET_USERS, 'getUsers', spaceId ? { project: spaceId } : undefined),
    client
      .query<{ getTeam: { brainMention?: boolean | null } | null }>({
        query: GET_TEAM,
        fetchPolicy: 'cache-first',
        errorPolicy: 'all',
        context: { silentError: true },
      })
      .then((r) => r.data?.getTeam ?? null)
      .catch(() => null),
  ]);
  return { users, includeAssistant: team?.brainMention === true };
}

export interface ContentSources {
  tasks: MentionTask[];
  spaces: MentionSpace[];
  documents: MentionDoc[];
  files: MentionFile[];
}

export async function loadContent(client: Client, routeSpaceId?: string | null): Promise<ContentSources> {
  const [tasks, spaces, documents, files] = await Promise.all([
    list<MentionTask>(client, GET_TASKS_CHAT, 'getTasksNew'),
    list<MentionSpace>(client, GET_PROJECTS, 'getProjects'),
    routeSpaceId ? list<MentionDoc>(client, GET_WALLS, 'getWalls', { project: routeSpaceId }) : Promise.resolve([]),
    routeSpaceId ? list<MentionFile>(client, GET_FILES, 'getFiles', { project: routeSpaceId }) : Promise.resolve([]),
  ]);
  return { tasks, spaces, documents, files };
}
