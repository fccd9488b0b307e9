import { useCallback, useEffect, useReducer, useRef, type RefObject } from 'react';

/** Pixels from the end of the list at which the next page is asked for. */
export const AUTO_PAGINATE_THRESHOLD_PX = 400;
/** A list is measured this long after a change… */
export const AUTO_PAGINATE_FIRST_MEASURE_MS = 100;
/** …and then every this long… */
export const AUTO_PAGINATE_MEASURE_INTERVAL_MS = 300;
/** …at most this many times. */
export const AUTO_PAGINATE_MAX_MEASUREMENTS = 20;

/** A plain scroll container, or a virtual list's handle that can give its scroll element. */
export type ScrollTarget =
  | HTMLElement
  | { getScrollElement: () => HTMLElement | null | undefined }
  | { element: HTMLElement | null | undefined };

export interface UseAutoPaginateOptions {
  targetRef: RefObject<ScrollTarget | null | undefined>;
  itemCount: number;
  hasMore: boolean;
  loading: boolean;
  loadMore: () => unknown;
}

interface Metrics {
  scrollTop: number;
  clientHeight: number;
  scrollHeight: number;
}

function scrollElement(target: ScrollTarget | null | undefined): Metrics | null {
  if (!target) return null;
  if ('getScrollElement' in target && typeof target.getScrollElement === 'function') return target.getScrollElement() ?? null;
  if ('element' in target) return target.element ?? null;
  return 'scrollHeight' in target ? target : null;
}

function metricsOfEvent(event: unknown): Metrics | null {
  const current = (event as { currentTarget?: unknown } | null)?.currentTarget;
  return current && typeof current === 'object' && 'scrollHeight' in current ? (current as Metrics) : null;
}

/**
 * Loads the next page as a list is scrolled near its end, one request at a time, and keeps
 * loading while a list is too short to scroll at all (such a list emits no scroll events).
 * Returns the scroll handler to attach to the list.
 */
export function useAutoPaginate({ targetRef, itemCount, hasMore, loading, loadMore }: UseAutoPaginateOptions) {
  const state = useRef({ hasMore, loading, loadMore });
  const busy = useRef(false);
  useEffect(() => {
    state.current = { hasMore, loading, loadMore };
  });

  const requestPage = useCallback(() => {
    const { hasMore: more, loading: isLoading, loadMore: load } = state.current;
    if (busy.current || !more || isLoading) return;
    busy.current = true;
    const release = () => {
      // Rows just appended must be in place before another scroll can ask for the same offset.
      requestAnimationFrame(() => {
        busy.current = false;
      });
    };
    Promise.resolve()
      .then(() => load())
      .then(release, release);
  }, []);

  const onScroll = useCallback(
    (event?: unknown) => {
      const { hasMore: more, loading: isLoading } = state.current;
      if (!more || isLoading) return;
      const el = metricsOfEvent(event) ?? scrollElement(targetRef.current);
      if (!el) return;
      if (el.scrollTop + el.clientHeight >= el.scrollHeight - AUTO_PAGINATE_THRESHOLD_PX) requestPage();
    },
    [requestPage, targetRef],
  );

  const [resizeTick, bumpResize] = useResizeTick();

  useEffect(() => {
    let count = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const measure = () => {
      count += 1;
      const { hasMore: more, loading: isLoading } = state.current;
      if (!more || isLoading) return;
      const el = scrollElement(targetRef.current);
      const measured = Boolean(el && el.clientHeight > 0);
      if (el && measured && el.scrollHeight > el.clientHeight + AUTO_PAGINATE_THRESHOLD_PX) return;
      if (measured) requestPage();
      if (count >= AUTO_PAGINATE_MAX_MEASUREMENTS) return;
      timer = setTimeout(measure, AUTO_PAGINATE_MEASURE_INTERVAL_MS);
    };
    timer = setTimeout(measure, AUTO_PAGINATE_FIRST_MEASURE_MS);
    return () => clearTimeout(timer);
  }, [itemCount, hasMore, loading, resizeTick, requestPage, targetRef]);

  useEffect(() => {
    let frame: number | undefined;
    const onResize = () => {
      if (frame !== undefined) return;
      frame = requestAnimationFrame(() => {
        frame = undefined;
        bumpResize();
      });
    };
    window.addEventListener('resize', onResize);
    return () => {
      window.removeEventListener('resize', onResize);
      if (frame !== undefined) cancelAnimationFrame(frame);
    };
  }, [bumpResize]);

  return onScroll;
}


function useResizeTick(): [number, () => void] {
  const [tick, bump] = useReducer((n: number) => n + 1, 0);
  return [tick, bump];
}
