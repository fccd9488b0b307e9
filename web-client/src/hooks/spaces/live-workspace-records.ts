import { GET_STATES_PROJECT, GET_TEMPLATES } from 'src/js/queries';
import type { StateProject, Tag, Template } from 'src/js/types';
import { cacheOf, type CacheSource } from 'src/utils/cache-utils/cache-access';
import { removeItemFromCache, removeStateFromCache, removeTagFromCache } from 'src/utils/cache-utils/delete-utils';
import { updateTagCache } from 'src/utils/cache-utils/update-utils';
import { appendTagToSpaceList } from 'src/hooks/tags/tag-list-cache';

type LiveState = StateProject & { project?: { id: string } | null; deletedAt?: string | null };

const byPosition = (a: StateProject, b: StateProject) => (a.position ?? 0) - (b.position ?? 0);

/** A state another member changed: removed, or put in its space's cached workflow in position order. */
export function applyLiveState(source: CacheSource, state: LiveState | null | undefined): void {
  if (!state?.id) return;
  if (state.deletedAt) {
    removeStateFromCache(source, state.id);
    return;
  }
  const project = state.project?.id;
  if (!project) return;
  const { project: _project, deletedAt: _deleted, ...fields } = state;
  void _project;
  void _deleted;
  try {
    cacheOf(source).updateQuery<{ getStatesProject: StateProject[] | null }>(
      { query: GET_STATES_PROJECT, variables: { project } },
      (existing) => {
        if (!existing?.getStatesProject) return existing;
        const others = existing.getStatesProject.filter((s) => s.id !== state.id);
        return { getStatesProject: [...others, { __typename: 'StateProject', ...fields } as StateProject].sort(byPosition) };
      },
    );
  } catch (error) {
    console.warn('Live state not stored:', error);
  }
}

/** A tag or list another member changed. */
export function applyLiveTag(source: CacheSource, tag: (Tag & { project?: { id: string } | null }) | null | undefined): void {
  if (!tag?.id) return;
  if (tag.deletedAt) {
    removeTagFromCache(source, tag.id);
    return;
  }
  updateTagCache(source, tag);
  if (tag.project?.id) {
    const { project: _project, ...listed } = tag;
    void _project;
    appendTagToSpaceList(source, tag.project.id, listed as Tag);
  }
}

/** A template another member changed: removed, replaced, or put first. */
export function applyLiveTemplate(source: CacheSource, template: Template | null | undefined): void {
  if (!template?.id) return;
  if (template.deletedAt) {
    removeItemFromCache(source, template.id, 'getTemplates', 'Template');
    return;
  }
  try {
    cacheOf(source).updateQuery<{ getTemplates: Template[] | null }>({ query: GET_TEMPLATES }, (existing) => {
      if (!existing?.getTemplates) return existing;
      const at = existing.getTemplates.findIndex((t) => t.id === template.id);
      if (at < 0) return { getTemplates: [template, ...existing.getTemplates] };
      const next = [...existing.getTemplates];
      next[at] = template;
      return { getTemplates: next };
    });
  } catch (error) {
    console.warn('Live template not stored:', error);
  }
}
