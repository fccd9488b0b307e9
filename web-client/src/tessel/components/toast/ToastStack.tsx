import * as ToastPrimitive from '@radix-ui/react-toast';
import { X } from 'lucide-react';
import { layers } from '../../themes/layers';
import type { ShownToast } from '../../providers/toast-types';

export interface ToastStackProps {
  toasts: ShownToast[];
  onClose: (id: string) => void;
  onAction: (id: string) => void;
}

/**
 * Toasts stack from the bottom-left corner upward, newest on top. Timing is owned by the toast
 * list, so the primitive never closes a toast by itself.
 */
export function ToastStack({ toasts, onClose, onAction }: ToastStackProps) {
  return (
    <ToastPrimitive.Provider swipeDirection="left" duration={Infinity}>
      {toasts.map((toast) => (
        <ToastPrimitive.Root
          key={toast.id}
          open
          duration={Infinity}
          onOpenChange={(open) => {
            if (!open) onClose(toast.id);
          }}
          className={`tsl-toast tsl-toast--${toast.variant ?? 'info'}`}
          data-toast-id={toast.id}
        >
          {toast.icon ? <div className="tsl-toast__icon">{toast.icon}</div> : null}
          <div className="tsl-toast__text">
            {toast.title ? <ToastPrimitive.Title className="tsl-toast__title">{toast.title}</ToastPrimitive.Title> : null}
            {toast.description ? (
              <ToastPrimitive.Description className="tsl-toast__description">{toast.description}</ToastPrimitive.Description>
            ) : null}
          </div>
          {toast.action ? (
            <button type="button" className="tsl-toast__action" onClick={() => onAction(toast.id)}>
              {toast.action.text}
            </button>
          ) : null}
          <ToastPrimitive.Close className="tsl-toast__close" aria-label="Close">
            <X size={14} aria-hidden="true" />
          </ToastPrimitive.Close>
        </ToastPrimitive.Root>
      ))}
      <ToastPrimitive.Viewport className="tsl-toast-viewport" style={{ zIndex: layers.toast }} />
    </ToastPrimitive.Provider>
  );
}
