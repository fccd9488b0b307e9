import { createContext, useContext, useEffect } from 'react';

/** The root view's callback that lets its loading screen fade. */
export const ReadyContext = createContext<() => void>(() => undefined);

/** A hidden page paints no frames; its loading screen is let go after this long instead. */
export const READY_FALLBACK_MS = 1000;

/**
 * Calls `ready` once the view committed just now has been painted. A commit's effects can run
 * before the browser paints it, so the signal waits for the frame after the next: the first
 * animation-frame callback comes before that frame's paint, the second after it.
 */
export function afterNextPaint(ready: () => void): () => void {
  let done = false;
  let frame = 0;
  const finish = () => {
    if (done) return;
    done = true;
    ready();
  };
  const fallback = setTimeout(finish, READY_FALLBACK_MS);
  if (typeof requestAnimationFrame !== 'function') {
    finish();
    return () => clearTimeout(fallback);
  }
  frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(finish);
  });
  return () => {
    done = true;
    clearTimeout(fallback);
    cancelAnimationFrame(frame);
  };
}

/** Renders nothing; tells the root view once, when its first commit is on screen, that the page is painted. */
export function ReadySignal() {
  const onReady = useContext(ReadyContext);
  useEffect(() => afterNextPaint(onReady), [onReady]);
  return null;
}
