import { useSubscription } from '@apollo/client';
import { SUB_STATE_PROJECT, SUB_TAG, SUB_TEMPLATE } from 'src/js/queries';
import { applyLiveState, applyLiveTag, applyLiveTemplate } from './live-workspace-records';

/** Workflows, tags, lists and templates that other members change reach this page while it is open. */
export function useSpaceLive() {
  useSubscription(SUB_STATE_PROJECT, {
    context: { silentError: true },
    onData: ({ client, data }) => applyLiveState(client, data.data?.subStateProject),
  });
  useSubscription(SUB_TAG, {
    context: { silentError: true },
    onData: ({ client, data }) => applyLiveTag(client, data.data?.subTag),
  });
  useSubscription(SUB_TEMPLATE, {
    context: { silentError: true },
    onData: ({ client, data }) => applyLiveTemplate(client, data.data?.subTemplate),
  });
}
