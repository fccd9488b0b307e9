import type { ToastParams } from './toast-types';

export const SHOW_TOAST_EVENT = 'showToast';
/** Bound so that a page where the provider never mounts does not grow without end. */
const MAX_QUEUED = 50;

let listeners = 0;
const queued: ToastParams[] = [];

/**
 * Raises a toast from code outside any view (network handlers, stores, cache helpers). Toasts
 * raised before the provider listens, for example during the start-up prefetch, wait for it.
 */
export function dispatchToast(params: ToastParams): void {
  if (listeners === 0) {
    if (queued.length >= MAX_QUEUED) queued.shift();
    queued.push(params);
    return;
  }
  window.dispatchEvent(new CustomEvent<ToastParams>(SHOW_TOAST_EVENT, { detail: params }));
}

/** Used by the provider for its whole life; shows the queued toasts at once. */
export function listenForToasts(show: (params: ToastParams) => void): () => void {
  const handler = (event: Event) => show((event as CustomEvent<ToastParams>).detail);
  window.addEventListener(SHOW_TOAST_EVENT, handler);
  listeners += 1;
  for (const params of queued.splice(0)) show(params);
  return () => {
    window.removeEventListener(SHOW_TOAST_EVENT, handler);
    listeners -= 1;
  };
}
