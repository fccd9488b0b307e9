import { useCallback, useMemo } from 'react';
import { useLocation, useNavigate, useNavigationType } from 'react-router';

// The furthest history index reached in this page's life, shared by every view that shows arrows.
let furthest = 0;

/** A new entry cuts off whatever lay ahead; going back and forth only ever raises the mark. */
function recordVisit(current: number, type: string): number {
  furthest = type === 'PUSH' ? current : Math.max(furthest, current);
  return furthest;
}

function historyIndex(): number {
  const state = window.history.state as { idx?: unknown } | null;
  return typeof state?.idx === 'number' ? state.idx : 0;
}

/** Back and forward arrows for the file-manager-like views. */
export function useHistoryNavigation() {
  const navigate = useNavigate();
  const location = useLocation();
  const type = useNavigationType();
  const { index, mark } = useMemo(() => {
    void location.key;
    const current = historyIndex();
    return { index: current, mark: recordVisit(current, type) };
  }, [location.key, type]);

  const goBack = useCallback(() => navigate(-1), [navigate]);
  const goForward = useCallback(() => navigate(1), [navigate]);
  return { canGoBack: index > 0, canGoForward: index < mark, goBack, goForward };
}
