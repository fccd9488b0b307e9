import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { SET_PROJECT } from 'src/js/queries';
import type { Project } from 'src/js/types';
import { updateSpaceCache } from 'src/utils/cache-utils/update-utils';
import { newSpaceColor } from './space-color';

export interface SpaceCreateInput {
  name: string;
  users: string[];
  logo?: string | null;
  color?: string;
  /** Marks a space that holds a template's workflow; such spaces never show in the sidebar. */
  type?: string;
}

/** Creates a space; the new space is folded into the space list. Resolves null on failure. */
export function useSpaceCreate() {
  const [mutate, { loading }] = useMutation<{ setProject: Project | null }>(SET_PROJECT);
  const createSpace = useCallback(
    async ({ name, users, logo, color, type }: SpaceCreateInput): Promise<Project | null> => {
      const trimmed = name.trim();
      if (!trimmed) return null;
      try {
        const { data } = await mutate({
          variables: { name: trimmed, users, color: color ?? newSpaceColor(), logo: logo ?? '', ...(type ? { type } : {}) },
          update: (cache, result) => {
            if (!type) updateSpaceCache(cache, result.data?.setProject);
          },
        });
        return data?.setProject ?? null;
      } catch (error) {
        console.error('Space creation failed:', error);
        return null;
      }
    },
    [mutate],
  );
  return { createSpace, creating: loading };
}
