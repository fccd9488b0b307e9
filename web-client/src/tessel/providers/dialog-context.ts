import { createContext, useContext } from 'react';
import type { DialogParams } from './dialog-types';
import type { ToastParams } from './toast-types';

export interface DialogService {
  openDialog: (params: DialogParams) => void;
  showToast: (params: ToastParams) => void;
}

export const DialogContext = createContext<DialogService | null>(null);

export function useDialog(): DialogService {
  const service = useContext(DialogContext);
  if (!service) throw new Error('useDialog must be used within a ThemeProvider');
  return service;
}
