import { useCallback, useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';

/**
 * A drag handle that reports a width computed from the pointer, at most once per animation frame.
 * The caller's setter clamps and stores it.
 */
export function useResizeHandle(widthAt: (clientX: number) => number, setWidth: (width: number) => void) {
  const frame = useRef<number | undefined>(undefined);
  const latest = useRef(0);
  const stopRef = useRef<() => void>(() => undefined);
  useEffect(() => () => stopRef.current(), []);

  return useCallback(
    (event: ReactPointerEvent<HTMLElement>) => {
      event.preventDefault();
      const move = (e: PointerEvent) => {
        latest.current = e.clientX;
        if (frame.current !== undefined) return;
        frame.current = requestAnimationFrame(() => {
          frame.current = undefined;
          setWidth(widthAt(latest.current));
        });
      };
      const stop = () => {
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', release);
        if (frame.current !== undefined) cancelAnimationFrame(frame.current);
        frame.current = undefined;
        document.body.style.cursor = '';
      };
      // Letting go is where the user meant to stop, even when the last move is still waiting for
      // its frame.
      const release = (e: PointerEvent) => {
        const pending = frame.current !== undefined;
        stop();
        if (pending || e.clientX !== latest.current) setWidth(widthAt(e.clientX));
      };
      stopRef.current = stop;
      document.body.style.cursor = 'col-resize';
      latest.current = event.clientX;
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', release);
    },
    [setWidth, widthAt],
  );
}
