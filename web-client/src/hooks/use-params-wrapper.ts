import { useMemo } from 'react';
import { useParams as useRouterParams } from 'react-router';

/**
 * The route's parameters, with `project` "overview" read as no space: the all-spaces view and
 * the absence of a space are the same thing to every view.
 */
export function useParams(): Readonly<Partial<Record<string, string>>> {
  const params = useRouterParams();
  return useMemo(() => {
    if (params.project !== 'overview') return params;
    const { project: _overview, ...rest } = params;
    void _overview;
    return rest;
  }, [params]);
}
