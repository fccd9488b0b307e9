import { useCallback, useEffect, useRef, useState } from 'react';
import { toastTimeout } from './toast-timing';
import type { ShownToast, ToastParams } from './toast-types';

export interface ToastList {
  toasts: ShownToast[];
  show: (params: ToastParams) => string;
  /** Closed by hand or by time: calls `onClose`. */
  close: (id: string) => void;
  /** Runs the toast's action and removes it without calling `onClose`. */
  runAction: (id: string) => void;
}

export function useToastList(): ToastList {
  const [toasts, setToasts] = useState<ShownToast[]>([]);
  const nextId = useRef(0);
  const live = useRef(new Map<string, { params: ToastParams; timer?: ReturnType<typeof setTimeout> }>());

  const remove = useCallback((id: string): ToastParams | undefined => {
    const entry = live.current.get(id);
    if (!entry) return undefined;
    clearTimeout(entry.timer);
    live.current.delete(id);
    setToasts((list) => list.filter((t) => t.id !== id));
    return entry.params;
  }, []);

  const close = useCallback((id: string) => remove(id)?.onClose?.(), [remove]);

  const runAction = useCallback(
    (id: string) => {
      const params = remove(id);
      params?.action?.onClick();
    },
    [remove],
  );

  const show = useCallback(
    (params: ToastParams) => {
      const id = String(nextId.current++);
      const timeout = toastTimeout(params.duration);
      const timer = timeout === null ? undefined : setTimeout(() => close(id), timeout);
      live.current.set(id, { params, timer });
      setToasts((list) => [...list, { ...params, id }]);
      return id;
    },
    [close],
  );

  useEffect(() => {
    const entries = live.current;
    return () => entries.forEach((entry) => clearTimeout(entry.timer));
  }, []);

  return { toasts, show, close, runAction };
}
