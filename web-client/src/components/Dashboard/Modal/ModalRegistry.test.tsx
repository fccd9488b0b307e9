import { MockedProvider } from '@apollo/client/testing';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import 'src/test-support';
import { CreateButton } from 'src/components/Dashboard/Layout/CreateButton';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { ThemeProvider } from 'src/tessel';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { ModalRegistry } from './ModalRegistry';

beforeAll(() => {
  initTranslations('en');
});
afterEach(() => {
  cleanup();
  act(() => useDashboardStore.getState().setModal(null));
});

function mount() {
  const cache = createCache();
  render(
    <ThemeProvider>
      <MockedProvider mocks={[]} cache={cache} showWarnings={false}>
        <MemoryRouter initialEntries={['/overview']}>
          <CreateButton />
          <ModalRegistry />
        </MemoryRouter>
      </MockedProvider>
    </ThemeProvider>,
  );
}

describe('entry points of features not in this build', () => {
  it.each([
    ['New Event', 'Events are not available yet.'],
    ['New Conversation AI', 'Conversations with the assistant are not available yet.'],
  ])('the create menu entry "%s" says so in a toast', (entry, text) => {
    mount();
    fireEvent.pointerDown(screen.getByTestId('create-button'), { button: 0, pointerType: 'mouse' });
    fireEvent.click(screen.getByText(entry));
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByText('Not available yet')).toBeTruthy();
    expect(useDashboardStore.getState().modal).toBeUndefined();
  });

  it.each([
    ['inviteUser', { project: 'p1' }, 'Inviting users is not available yet.'],
    ['event', undefined, 'Events are not available yet.'],
    ['somethingNew', undefined, 'This feature is not available yet.'],
  ])('the modal key "%s" with no dialog says so and closes', (type, file, text) => {
    mount();
    act(() => useDashboardStore.getState().setModal(type, file));
    expect(screen.getByText(text)).toBeTruthy();
    expect(useDashboardStore.getState().modal).toBeUndefined();
  });
});
