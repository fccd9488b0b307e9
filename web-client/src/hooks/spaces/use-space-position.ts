import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { UPDATE_SPACE_POSITION } from 'src/js/queries';
import type { Project } from 'src/js/types';
import { cacheKey } from 'src/utils/cache-utils/cache-access';
import { planPositionMove } from 'src/utils/sorting/calculate-new-position';

/**
 * Sidebar order of the user's spaces. A drop computes the moved space's position between its new
 * neighbours; spaces never placed before are given the positions they were shown at, so on a
 * fresh team the first drag does not leave them in an order the server cannot reproduce.
 */
export function useSpacePosition() {
  const client = useApolloClient();
  const moveSpace = useCallback(
    async (shown: readonly Project[], fromIndex: number, toIndex: number): Promise<boolean> => {
      if (fromIndex === toIndex || fromIndex < 0 || toIndex < 0) return false;
      const { placements } = planPositionMove(shown, fromIndex, toIndex, 'position');
      if (placements.length === 0) return false;
      const results = await Promise.all(
        placements.map(({ item, position }) =>
          client
            .mutate<{ updateSpacePosition: boolean | null }>({
              mutation: UPDATE_SPACE_POSITION,
              variables: { project: item.id, position },
              optimisticResponse: { updateSpacePosition: true },
              update: (cache, result) => {
                if (!result.data?.updateSpacePosition) return;
                cache.modify({ id: cacheKey('Project', item.id), fields: { position: () => position } });
              },
            })
            .then(
              (r) => r.data?.updateSpacePosition === true,
              (error: unknown) => {
                console.error('Space position not saved:', error);
                return false;
              },
            ),
        ),
      );
      return results.every(Boolean);
    },
    [client],
  );
  return { moveSpace };
}
