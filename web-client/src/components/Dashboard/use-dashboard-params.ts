import { startTransition, useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useDialog } from 'src/tessel';
import { calendarSynced, readErrorParam } from './dashboard-params';

const FILE_MODALS = new Set(['figma']);

/**
 * The dashboard's query parameters: `t` opens a task, `f` a file; `error` and `calendar` report
 * once, after the first render, and leave the bare path behind.
 */
export function useDashboardParams() {
  const { t } = useTranslation();
  const { showToast } = useDialog();
  const navigate = useNavigate();
  const { pathname, search } = useLocation();

  useEffect(() => {
    const params = new URLSearchParams(search);
    const task = params.get('t');
    const file = params.get('f');
    if (!task && !file) return;
    const store = useDashboardStore.getState();
    if (task && store.modal?.type !== 'task') store.setModal('task', { id: task });
    if (file && !(store.modal && FILE_MODALS.has(store.modal.type))) store.setGallery(file);
    params.delete('t');
    params.delete('f');
    const rest = params.toString();
    navigate({ pathname, search: rest ? `?${rest}` : '' }, { replace: true });
  }, [navigate, pathname, search]);

  const handled = useRef(false);
  useEffect(() => {
    if (handled.current) return;
    handled.current = true;
    const params = new URLSearchParams(search);
    const error = params.get('error');
    const calendar = params.get('calendar');
    if (error === null && calendar === null) return;
    startTransition(() => {
      if (error !== null) {
        const read = readErrorParam(error);
        if (read) {
          const description = 'code' in read ? t(`workspace.errorCodes.${read.code}`) : read.text;
          showToast({ variant: 'error', title: t('workspace.errorTitle'), description });
        }
      }
      if (calendar !== null) {
        // Only the server's word makes it a success; anything else lets the user try again.
        if (calendarSynced(calendar)) {
          showToast({ variant: 'info', title: t('workspace.calendarTitle'), description: t('workspace.calendarSynced') });
        } else {
          showToast({ variant: 'warning', title: t('workspace.calendarTitle'), description: t('workspace.calendarNotSynced') });
        }
        useDashboardStore.getState().setSlidebar('calendar');
        useDashboardStore.getState().setModal('syncCalendar');
      }
      navigate({ pathname }, { replace: true });
    });
    // Once per dashboard start: later addresses are the user's own navigation.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}
