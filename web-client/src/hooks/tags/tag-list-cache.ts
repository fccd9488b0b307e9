import { GET_TAGS } from 'src/js/queries';
import type { Tag } from 'src/js/types';
import { cacheOf, type CacheSource } from 'src/utils/cache-utils/cache-access';

/** Appends a created tag to its space's cached tag list; a list never asked for stays unasked. */
export function appendTagToSpaceList(source: CacheSource, projectId: string, tag: Tag | null | undefined): void {
  if (!tag?.id) return;
  const cache = cacheOf(source);
  try {
    const query = { query: GET_TAGS, variables: { project: projectId } };
    const existing = cache.readQuery<{ getTags: Tag[] | null }>(query);
    if (!existing?.getTags) {
      console.log('Not query GET_TAGS');
      return;
    }
    if (existing.getTags.some((t) => t.id === tag.id)) return;
    cache.writeQuery({ ...query, data: { getTags: [...existing.getTags, tag] } });
  } catch {
    console.log('Not query GET_TAGS');
  }
}
