import { useQuery } from '@apollo/client';
import { useMemo } from 'react';
import { GET_TAGS } from 'src/js/queries';
import type { Tag } from 'src/js/types';

/** The tags of a space, split into lists (`isSprint`) and plain tags; nothing is asked for the overview. */
export function useTagData(projectId: string | null | undefined) {
  const skip = !projectId || projectId === 'overview';
  const { data, loading } = useQuery<{ getTags: Tag[] | null }>(GET_TAGS, {
    variables: { project: projectId },
    skip,
    context: { silentError: true },
  });
  const allTags = useMemo(() => (skip ? [] : (data?.getTags ?? []).filter((tag) => !tag.deletedAt)), [data, skip]);
  const lists = useMemo(() => allTags.filter((tag) => tag.isSprint), [allTags]);
  const spaceTags = useMemo(() => allTags.filter((tag) => !tag.isSprint), [allTags]);
  return { allTags, lists, spaceTags, loading };
}
