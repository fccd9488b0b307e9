import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import 'src/test-support';
import { ADD_TIME_ENTRY } from 'src/js/queries';
import { useTimerStore } from 'src/hooks/tasks/timer-state';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { TimerWidget } from './TimerWidget';

beforeAll(() => {
  initTranslations('en');
});
afterEach(() => {
  cleanup();
  useTimerStore.getState().resetTimer();
  localStorage.clear();
});

/** What a page that was closed and opened again finds: the timer only in `timer-storage`. */
async function reloadWith(state: Record<string, unknown>) {
  useTimerStore.getState().resetTimer();
  localStorage.setItem('timer-storage', JSON.stringify({ state, version: 0 }));
  await act(async () => {
    await useTimerStore.persist.rehydrate();
  });
}

function renderWidget() {
  const sent: Record<string, unknown>[] = [];
  const answer: MockedResponse = {
    request: { query: ADD_TIME_ENTRY },
    variableMatcher: (variables) => {
      sent.push(variables);
      return true;
    },
    result: (variables) => ({
      data: { addTimeEntry: { __typename: 'TrackingTime', id: variables.id, duration: variables.duration, startTime: variables.startTime, description: null, createdAt: variables.startTime, user: { __typename: 'User', id: 'u1' } } },
    }),
  };
  render(
    <MockedProvider mocks={[answer]} cache={createCache()} showWarnings={false}>
      <TimerWidget />
    </MockedProvider>,
  );
  return sent;
}

describe('sidebar timer', () => {
  it('shows nothing while no task is timed', () => {
    renderWidget();
    expect(screen.queryByTestId('timer-widget')).toBeNull();
  });

  it('after a reload shows the running task with the time the page was closed, and stop saves it from the first start', async () => {
    const first = Date.now() - 65_000;
    await reloadWith({ activeTask: { id: 't1', name: 'Write report', color: '#f00' }, startTime: first, firstStartTime: first, elapsedTime: 0, isRunning: true });
    const sent = renderWidget();
    expect(screen.getByTestId('timer-widget-task').textContent).toBe('Write report');
    await waitFor(() => expect(screen.getByTestId('timer-widget-time').textContent).toMatch(/^01:0[5-9]$/));
    expect(screen.getByText('Pause Timer')).toBeTruthy();

    fireEvent.click(screen.getByTestId('timer-stop-save'));
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]).toMatchObject({ task: 't1', startTime: new Date(first).toISOString() });
    expect(sent[0].duration as number).toBeGreaterThanOrEqual(65);
    await waitFor(() => expect(screen.queryByTestId('timer-widget')).toBeNull());
  });

  it('a paused timer shows its tracked time, resumes, and is still saved by stop', async () => {
    const first = Date.now() - 600_000;
    await reloadWith({ activeTask: { id: 't2', name: 'Review' }, startTime: null, firstStartTime: first, elapsedTime: 125_400, isRunning: false });
    const sent = renderWidget();
    expect(screen.getByTestId('timer-widget-time').textContent).toBe('02:05');
    fireEvent.click(screen.getByText('Resume Timer'));
    expect(useTimerStore.getState().isRunning).toBe(true);
    fireEvent.click(screen.getByText('Pause Timer'));
    fireEvent.click(screen.getByTestId('timer-stop-save'));
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]).toMatchObject({ task: 't2', startTime: new Date(first).toISOString() });
    expect(sent[0].duration as number).toBeGreaterThanOrEqual(125);
  });
});
