import { useQuery } from '@apollo/client';
import { useCallback, useMemo } from 'react';
import { GET_PROJECTS } from 'src/js/queries';
import type { Project, User } from 'src/js/types';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import { sortProjects } from 'src/utils/sorting/sort-projects';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { useUsers } from 'src/hooks/users/use-users';

export interface UseSpaceDataOptions {
  projectId?: string | null;
  skip?: boolean;
}

type SpaceRef = { id?: string | null } & Partial<Project>;

/** Members of a space carry only `id` and `isAuth`; views need names and pictures too. */
export function mergeMembers(space: Project, usersMap: ReadonlyMap<string, User>): Project {
  const members = (space.users ?? []).map((member) => ({ ...(usersMap.get(member.id) ?? {}), ...member }));
  return { ...space, users: members } as Project;
}

/** The spaces of the current user in sidebar order, and lookups over the whole space list. */
export function useSpaceData({ projectId, skip = false }: UseSpaceDataOptions = {}) {
  const { data, loading } = useQuery<{ getProjects: Project[] | null }>(GET_PROJECTS, { skip });
  const { user } = useCurrentUser();
  const { usersMap } = useUsers({ skip });
  const meId = user?.id ?? cookieUser()?.id;
  const all = useMemo(() => data?.getProjects ?? [], [data]);

  const spaces = useMemo(() => {
    const mine = all.filter((s) => (s.users ?? []).some((u) => u.id === meId));
    return sortProjects(mine).map((s) => mergeMembers(s, usersMap));
  }, [all, meId, usersMap]);

  const space = useMemo(() => (projectId ? spaces.find((s) => s.id === projectId) : undefined), [spaces, projectId]);
  const personalSpace = useMemo(() => spaces.find((s) => s.isPersonal), [spaces]);
  const resolveProject = useCallback(
    (ref: SpaceRef | null | undefined) => (ref?.id ? (all.find((s) => s.id === ref.id) ?? ref) : ref),
    [all],
  );
  return { spaces, space, personalSpace, resolveProject, loading };
}
