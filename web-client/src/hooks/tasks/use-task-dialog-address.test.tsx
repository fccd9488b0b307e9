import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { useDashboardParams } from 'src/components/Dashboard/use-dashboard-params';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { ThemeProvider } from 'src/tessel';
import { initTranslations } from 'src/utils/startup/i18n';
import { useTaskModal } from './task-modal';
import { useTaskDialogAddress, withTaskParam } from './use-task-dialog-address';

// Stands for the task dialog: mounted only while the dashboard's modal is a task.
function Dialog() {
  const payload = useTaskModal((s) => s.payload);
  useTaskDialogAddress(payload?.id);
  return null;
}

function Page() {
  useDashboardParams();
  const open = useDashboardStore((s) => s.modal?.type === 'task');
  const { pathname, search } = useLocation();
  return (
    <>
      {open ? <Dialog /> : null}
      <output data-testid="where">{pathname + search}</output>
    </>
  );
}

function start(address: string) {
  render(
    <MemoryRouter initialEntries={[address]}>
      <ThemeProvider>
        <Page />
      </ThemeProvider>
    </MemoryRouter>,
  );
}

const where = () => screen.getByTestId('where').textContent;

describe('the open task in the address', () => {
  beforeAll(() => {
    initTranslations();
  });
  afterEach(() => {
    cleanup();
    useDashboardStore.setState({ modal: undefined, gallery: undefined });
  });

  it.each([
    ['', 'a', '?t=a'],
    ['?view=2', 'a', '?view=2&t=a'],
    ['?t=a&view=2', 'b', '?t=b&view=2'],
    ['?t=a&view=2', null, '?view=2'],
    ['?t=a', null, ''],
  ])('withTaskParam(%j, %j) = %j', (search, id, expected) => {
    expect(withTaskParam(search, id)).toBe(expected);
  });

  it('an address with a task opens it and keeps it until the dialog closes', async () => {
    start('/s1/tasks?t=task1&view=2');
    await waitFor(() => expect(useDashboardStore.getState().modal).toEqual({ type: 'task', file: { id: 'task1' } }));
    expect(where()).toBe('/s1/tasks?t=task1&view=2');
    act(() => useTaskModal.getState().closeTask());
    await waitFor(() => expect(where()).toBe('/s1/tasks?view=2'));
    // Closed stays closed: the address no longer asks for the task.
    expect(useDashboardStore.getState().modal).toBeFalsy();
  });

  it('a task opened from the page (a card click) is written into the address, and another replaces it', async () => {
    start('/s1/tasks');
    act(() => useTaskModal.getState().openTask({ id: 'task7' }));
    await waitFor(() => expect(where()).toBe('/s1/tasks?t=task7'));
    act(() => useTaskModal.getState().openTask({ id: 'task8' }));
    await waitFor(() => expect(where()).toBe('/s1/tasks?t=task8'));
    expect(useDashboardStore.getState().modal).toEqual({ type: 'task', file: { id: 'task8' } });
  });

  it('a new task (no id yet) leaves the address alone', async () => {
    start('/s1/tasks?view=1');
    act(() => useTaskModal.getState().openTask({ initial: { name: 'Draft' } }));
    expect(useDashboardStore.getState().modal?.type).toBe('task');
    expect(where()).toBe('/s1/tasks?view=1');
  });
});
