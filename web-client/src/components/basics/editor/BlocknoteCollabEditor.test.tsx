import { ApolloClient, ApolloLink, ApolloProvider, InMemoryCache } from '@apollo/client';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { YjsConnection } from 'src/hooks/docs/use-yjs-provider';
import { initTranslations } from 'src/utils/startup/i18n';

const connection = vi.hoisted(() => ({ current: null as unknown as YjsConnection }));
const mounts = vi.hoisted(() => ({ count: 0 }));
const rooms = vi.hoisted(() => [] as string[]);

vi.mock('src/hooks/docs/use-yjs-provider', () => ({
  useYjsProvider: (room: string) => {
    rooms.push(room);
    return connection.current;
  },
}));
vi.mock('./CollabEditorView', async () => {
  const { useEffect } = await import('react');
  return {
    CollabEditorView: ({ offline }: { offline: boolean }) => {
      useEffect(() => {
        mounts.count += 1;
      }, []);
      return <div data-testid="editor-view" data-offline={String(offline)} />;
    },
  };
});

import BlocknoteCollabEditor from './BlocknoteCollabEditor';

const provider = { doc: { guid: 'g1' } } as unknown as NonNullable<YjsConnection['provider']>;
const doc = {} as NonNullable<YjsConnection['doc']>;
const user = { id: 'u1', firstname: 'Ann', lastname: 'Lee' };

function state(overrides: Partial<YjsConnection>): YjsConnection {
  return {
    provider,
    doc,
    user,
    isConnected: false,
    isSynced: false,
    isEmpty: false,
    hasSynced: false,
    loadFailed: false,
    retry: vi.fn(),
    ...overrides,
  };
}

function view(props: { id: string; category?: 'docs' | 'tasks' } = { id: 'doc1' }) {
  return (
    <MemoryRouter>
      <ApolloProvider client={new ApolloClient({ cache: new InMemoryCache(), link: ApolloLink.empty() })}>
        <BlocknoteCollabEditor {...props} />
      </ApolloProvider>
    </MemoryRouter>
  );
}

describe('showing the collaborative editor', () => {
  beforeAll(() => {
    initTranslations();
  });
  afterEach(() => {
    cleanup();
    mounts.count = 0;
    rooms.length = 0;
  });

  it.each<[string, { id: string; category?: 'docs' | 'tasks' }, string]>([
    ['a record of unknown kind', { id: 'doc1' }, 'doc1'],
    ['a document', { id: 'doc1', category: 'docs' }, 'doc:doc1'],
    ['a task', { id: 'doc1', category: 'tasks' }, 'task:doc1'],
    ['a new task', { id: 'temp', category: 'tasks' }, 'temp'],
  ])('opens the room of %s by kind and id', (_name, props, room) => {
    connection.current = state({});
    render(view(props));
    expect(new Set(rooms)).toEqual(new Set([room]));
  });

  it('shows the failure panel, whose "Try again" retries', () => {
    const retry = vi.fn();
    connection.current = state({ loadFailed: true, retry });
    render(view());
    expect(screen.getByText('Oops! Something went wrong.')).toBeTruthy();
    expect(
      screen.getByText('Please try again in a few moments. If the problem persists, please contact our support team.'),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(retry).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId('editor-view')).toBeNull();
  });

  it.each<[string, Partial<YjsConnection>]>([
    ['no provider yet', { provider: null, doc: null }],
    ['no user yet', { user: null }],
    ['connected but not synchronised', { isConnected: true }],
  ])('shows only the skeleton while %s', (_name, overrides) => {
    connection.current = state(overrides);
    render(view());
    expect(screen.getByTestId('editor-skeleton')).toBeTruthy();
    expect(screen.queryByTestId('editor-view')).toBeNull();
  });

  it('keeps the editor mounted, read-only, through a disconnection after the first sync', () => {
    connection.current = state({ isConnected: true, isSynced: true, hasSynced: true });
    const { rerender } = render(view());
    expect(screen.getByTestId('editor-view').dataset.offline).toBe('false');

    connection.current = state({ isConnected: false, isSynced: false, hasSynced: true });
    rerender(view());
    expect(screen.getByTestId('editor-view').dataset.offline).toBe('true');
    expect(screen.queryByTestId('editor-skeleton')).toBeNull();

    connection.current = state({ isConnected: true, isSynced: true, hasSynced: true });
    rerender(view());
    expect(screen.getByTestId('editor-view').dataset.offline).toBe('false');
    expect(mounts.count).toBe(1);
  });
});
