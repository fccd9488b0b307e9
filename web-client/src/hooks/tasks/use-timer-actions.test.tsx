import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import 'src/test-support';
import { ADD_TIME_ENTRY } from 'src/js/queries';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { useTimerStore } from './timer-state';
import { useTimerActions } from './use-timer-actions';

beforeAll(() => {
  initTranslations('en');
});
afterEach(() => {
  useTimerStore.getState().resetTimer();
  localStorage.clear();
});

function setup() {
  const sent: Record<string, unknown>[] = [];
  const answer: MockedResponse = {
    request: { query: ADD_TIME_ENTRY },
    variableMatcher: (variables) => {
      sent.push(variables);
      return true;
    },
    maxUsageCount: 5,
    result: (variables) => ({
      data: { addTimeEntry: { __typename: 'TrackingTime', id: variables.id, duration: variables.duration, startTime: variables.startTime, description: null, createdAt: variables.startTime, user: { __typename: 'User', id: 'u1' } } },
    }),
  };
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MockedProvider mocks={[answer]} cache={createCache()} showWarnings={false}>
      {children}
    </MockedProvider>
  );
  const { result } = renderHook(() => useTimerActions(), { wrapper });
  return { sent, result };
}

describe('timer commands', () => {
  it('stopping a paused timer saves its time as an entry starting at the first start', async () => {
    const first = Date.now() - 200_000;
    useTimerStore.setState({ activeTask: { id: 'a', name: 'A' }, firstStartTime: first, startTime: null, elapsedTime: 95_400, isRunning: false });
    const { sent, result } = setup();
    await act(async () => {
      await result.current.stop();
    });
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ task: 'a', duration: 95, startTime: new Date(first).toISOString() });
    expect(useTimerStore.getState().activeTask).toBeNull();
  });

  it('starting on another task saves the first task\'s time before starting afresh', async () => {
    const first = Date.now() - 61_000;
    useTimerStore.setState({ activeTask: { id: 'a', name: 'A' }, firstStartTime: first, startTime: first, elapsedTime: 0, isRunning: true });
    const { sent, result } = setup();
    await act(async () => {
      await result.current.start({ id: 'b', name: 'B' });
    });
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ task: 'a', startTime: new Date(first).toISOString() });
    expect(Number.isInteger(sent[0].duration)).toBe(true);
    expect(sent[0].duration as number).toBeGreaterThanOrEqual(61);
    expect(useTimerStore.getState().activeTask?.id).toBe('b');
  });
});
