import type { Rec } from 'src/utils/cache-utils/cache-access';
import { cachedRecord, given, nowIso, pick, type OptimisticOptions } from './context';

/** An edited space, whole: the variables over the cached space. */
export function ediProject(variables: Rec, options: OptimisticOptions = {}) {
  const cached = cachedRecord(options, 'Project', variables.id);
  const members: Rec[] = Array.isArray(cached?.users) ? cached.users : [];
  const users = given(variables, 'users')
    ? (variables.users as unknown[]).map((id) => {
        const known = members.find((m) => m?.id === id);
        return { __typename: 'User', id, isAuth: known?.isAuth ?? true };
      })
    : members.map((m) => ({ __typename: 'User', id: m.id, isAuth: m.isAuth ?? true }));
  return {
    ediProject: {
      __typename: 'Project',
      id: variables.id,
      name: pick(variables, 'name', cached, ''),
      description: pick(variables, 'description', cached, ''),
      logo: pick(variables, 'logo', cached, ''),
      isPersonal: cached?.isPersonal ?? false,
      color: cached?.color ?? null,
      position: cached?.position ?? 0,
      updated: cached?.updated ?? null,
      unread: cached?.unread ?? 0,
      lastMessage: cached?.lastMessage ?? null,
      createdAt: cached?.createdAt ?? nowIso(options),
      deletedAt: null,
      users,
    },
  };
}

export function delProject(variables: Rec) {
  return { delProject: { __typename: 'Project', id: variables.project } };
}
