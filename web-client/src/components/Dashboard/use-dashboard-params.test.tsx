import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { ThemeProvider } from 'src/tessel';
import { initTranslations } from 'src/utils/startup/i18n';
import { useDashboardParams } from './use-dashboard-params';

function Probe() {
  useDashboardParams();
  const { pathname, search } = useLocation();
  return <output data-testid="where">{pathname + search}</output>;
}

function start(address: string) {
  render(
    <MemoryRouter initialEntries={[address]}>
      <ThemeProvider>
        <Probe />
      </ThemeProvider>
    </MemoryRouter>,
  );
}

describe('dashboard query parameters', () => {
  beforeAll(() => {
    initTranslations();
  });
  afterEach(() => {
    cleanup();
    useDashboardStore.setState({ modal: undefined, slidebar: undefined, gallery: undefined, chatId: undefined });
  });

  it('an error text is shown as text: markup in it never becomes elements', async () => {
    const payload = '<img src=x onerror="window.hacked=1"><b>bold</b>';
    start(`/overview/tasks?error=${encodeURIComponent(payload)}`);
    expect(await screen.findByText(payload)).toBeTruthy();
    expect(screen.getByText('Error:')).toBeTruthy();
    expect(document.querySelector('img')).toBeNull();
    expect(document.querySelector('b')).toBeNull();
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/overview/tasks'));
  });

  it('a known error code shows its catalogue text', async () => {
    start('/overview?error=oauth_denied');
    expect(await screen.findByText('Access was refused by the provider.')).toBeTruthy();
    expect(screen.queryByText('oauth_denied')).toBeNull();
  });

  it.each([
    ['success', ' synced with success', true],
    ['error', 'The calendar was not synced.', false],
  ])('calendar=%s reports what the server said, and opens the agenda and the sync dialog', async (value, text, synced) => {
    start(`/overview?calendar=${value}`);
    expect(await screen.findByText(text.trim())).toBeTruthy();
    if (!synced) expect(screen.queryByText(/synced with success/)).toBeNull();
    expect(useDashboardStore.getState()).toMatchObject({ slidebar: 'calendar', modal: { type: 'syncCalendar' } });
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/overview'));
  });

  it('a task parameter opens the task dialog once and leaves the address', async () => {
    start('/overview/tasks?t=task1&view=2');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/overview/tasks?view=2'));
    expect(useDashboardStore.getState().modal).toEqual({ type: 'task', file: { id: 'task1' } });
  });
});
