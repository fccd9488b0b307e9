import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';

/** The address's query with `t` set to the task, or without `t` when there is none. */
export function withTaskParam(search: string, taskId: string | null): string {
  const params = new URLSearchParams(search);
  if (taskId) params.set('t', taskId);
  else params.delete('t');
  const rest = params.toString();
  return rest ? `?${rest}` : '';
}

/**
 * Keeps the open saved task in the address (`t`) for as long as its dialog is open, so a reload
 * or a copied address brings the same dialog back; closing the dialog drops the parameter again.
 */
export function useTaskDialogAddress(taskId: string | undefined) {
  const navigate = useNavigate();
  const { pathname, search } = useLocation();
  // The address at closing time: the route may have changed while the dialog was open.
  const latest = useRef({ pathname, search });

  useEffect(() => {
    latest.current = { pathname, search };
    if (!taskId || new URLSearchParams(search).get('t') === taskId) return;
    navigate({ pathname, search: withTaskParam(search, taskId) }, { replace: true });
  }, [taskId, pathname, search, navigate]);

  useEffect(() => {
    if (!taskId) return undefined;
    return () => {
      const { pathname: path, search: query } = latest.current;
      if (new URLSearchParams(query).get('t') !== taskId) return;
      navigate({ pathname: path, search: withTaskParam(query, null) }, { replace: true });
    };
  }, [taskId, navigate]);
}
