import type { ReactNode } from 'react';

export type ToastVariant = 'info' | 'success' | 'error' | 'warning';

export interface ToastAction {
  text: string;
  onClick: () => void;
}

export interface ToastParams {
  variant?: ToastVariant;
  icon?: ReactNode;
  title: string;
  description?: string;
  /** Milliseconds before it closes by itself; default 5000; `Infinity` keeps it until closed. */
  duration?: number;
  action?: ToastAction;
  onClose?: () => void;
}

export interface ShownToast extends ToastParams {
  id: string;
}
