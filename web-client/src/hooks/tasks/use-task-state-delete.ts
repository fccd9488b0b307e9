import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { DELETE_STATE } from 'src/js/queries';
import type { StateType } from 'src/js/types';
import { dispatchToast, useDialog } from 'src/tessel';
import { removeStateFromCache } from 'src/utils/cache-utils/delete-utils';

export function useTaskStateDelete() {
  const client = useApolloClient();
  const [mutate] = useMutation(DELETE_STATE);
  const dialog = useDialog();
  const { t } = useTranslation();

  const removeState = useCallback(
    async (stateId: string) => {
      const { data } = await mutate({ variables: { state: stateId }, errorPolicy: 'all' });
      if (data?.deleteState) removeStateFromCache(client, stateId);
      return Boolean(data?.deleteState);
    },
    [client, mutate],
  );

  /** A space keeps at least one state: deleting its last is refused before anything is sent. */
  const handleDeleteState = useCallback(
    (state: StateType, states: readonly StateType[]) => {
      if (states.length < 2) {
        dispatchToast({
          variant: 'info',
          title: t('tasks.state.needOneTitle', { defaultValue: 'You need ' }),
          description: t('tasks.state.needOne', { defaultValue: 'at least one state in your Task Management, you can always change its name.' }),
        });
        return;
      }
      dialog.openDialog({
        title: state.value ?? '',
        body: t('tasks.delete.text', {
          defaultValue: 'Are you sure you want to delete this {{name}}? It will be moved to Recently Deleted and permanently deleted after 30 days.',
          name: t('tasks.delete.nameState', { defaultValue: 'State' }),
        }),
        primaryButton: { text: t('tasks.delete.confirm', { defaultValue: 'Delete' }), variant: 'danger', onClick: () => void removeState(state.id) },
        secondaryButton: { text: t('tasks.delete.cancel', { defaultValue: 'Cancel' }) },
      });
    },
    [dialog, t, removeState],
  );

  return { removeState, handleDeleteState };
}
