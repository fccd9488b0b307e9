import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { SharedDialog } from '../components/dialog/SharedDialog';
import { ToastStack } from '../components/toast/ToastStack';
import { TooltipProvider } from '../components/Tooltip';
import { DialogContext, type DialogService } from './dialog-context';
import type { DialogParams } from './dialog-types';
import { listenForToasts } from './toast-events';
import { useToastList } from './use-toast-list';
import '../themes/tokens.css';
import '../components/tessel.css';

/** Mounted once around every routed view: the shared dialog, toasts and tooltip timing. */
export function ThemeProvider({ children }: { children: ReactNode }) {
  const { toasts, show, close, runAction } = useToastList();
  const [dialog, setDialog] = useState<{ params: DialogParams; key: number; open: boolean } | null>(null);

  useEffect(() => listenForToasts(show), [show]);

  const openDialog = useCallback((params: DialogParams) => {
    setDialog((previous) => ({ params, key: (previous?.key ?? 0) + 1, open: true }));
  }, []);
  const closeDialog = useCallback(() => {
    setDialog((previous) => (previous ? { ...previous, open: false } : previous));
  }, []);

  const service = useMemo<DialogService>(
    () => ({
      openDialog,
      showToast: (params) => {
        show(params);
      },
    }),
    [openDialog, show],
  );

  return (
    <DialogContext.Provider value={service}>
      <TooltipProvider>
        {children}
        <ToastStack toasts={toasts} onClose={close} onAction={runAction} />
        {dialog ? (
          <SharedDialog key={dialog.key} params={dialog.params} open={dialog.open} onClose={closeDialog} />
        ) : null}
      </TooltipProvider>
    </DialogContext.Provider>
  );
}
