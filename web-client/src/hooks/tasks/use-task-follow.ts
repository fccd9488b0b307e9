import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { FOLLOW_TASK, UNFOLLOW_TASK } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { findTaskInCache } from 'src/utils/cache-utils/find-utils';
import { updateTaskCache } from 'src/utils/cache-utils/update-task';
import { optimisticResponses } from 'src/utils/optimistic';
import { useCurrentUser } from 'src/hooks/users/use-current-user';

export function useTaskFollow(task: Pick<Task, 'id' | 'users' | 'followers'> | null | undefined) {
  const client = useApolloClient();
  const { user } = useCurrentUser();
  const { t } = useTranslation();
  const [follow] = useMutation(FOLLOW_TASK);
  const [unfollow] = useMutation(UNFOLLOW_TASK);
  const me = user?.id;
  const isAssignedUser = useMemo(() => Boolean(me && task?.users?.some((u) => u.id === me)), [me, task?.users]);
  const isSubscribed = useMemo(
    () => isAssignedUser || Boolean(me && task?.followers?.some((u) => u.id === me)),
    [isAssignedUser, me, task?.followers],
  );

  const handleSubscribeSwitch = useCallback(
    (on: boolean) => {
      if (!task || !me || isAssignedUser || on === isSubscribed) return;
      const cached = findTaskInCache<Task>(client, task.id);
      const followers = (cached?.followers ?? []).filter((u) => u.id !== me);
      if (on) followers.push({ id: me });
      const name = on ? 'followTask' : 'unfollowTask';
      const optimisticResponse = cached ? optimisticResponses[name]({ task: task.id }, { cache: client, followers }) : undefined;
      void (on ? follow : unfollow)({
        variables: { task: task.id },
        optimisticResponse,
        errorPolicy: 'all',
        update: (cache, { data }) => {
          const result = data?.[name] as Task | null | undefined;
          if (result) updateTaskCache(cache, result);
        },
      });
    },
    [task, me, isAssignedUser, isSubscribed, client, follow, unfollow],
  );

  const handleSubscribeToggle = useCallback(() => handleSubscribeSwitch(!isSubscribed), [handleSubscribeSwitch, isSubscribed]);
  const getTooltipText = useCallback(
    () =>
      isAssignedUser
        ? t('tasks.follow.assigned', { defaultValue: "Assigned users can't unsubscribe" })
        : isSubscribed
          ? t('tasks.follow.unsubscribe', { defaultValue: 'Unsubscribe from task' })
          : t('tasks.follow.subscribe', { defaultValue: 'Subscribe to task' }),
    [isAssignedUser, isSubscribed, t],
  );
  const getSwitchLabel = useCallback(
    () =>
      isAssignedUser
        ? t('tasks.follow.auto', { defaultValue: 'Subscribe to Task (Auto-enabled)' })
        : t('tasks.follow.label', { defaultValue: 'Subscribe to Task' }),
    [isAssignedUser, t],
  );
  return { isSubscribed, isAssignedUser, handleSubscribeToggle, handleSubscribeSwitch, getTooltipText, getSwitchLabel };
}
