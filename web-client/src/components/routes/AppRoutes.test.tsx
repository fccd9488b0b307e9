import { ApolloClient, ApolloLink, ApolloProvider, InMemoryCache, Observable } from '@apollo/client';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { ReadyContext } from 'src/components/ReadySignal';
import { initTranslations } from 'src/utils/startup/i18n';
import { clearCookies, setMobile, setSignedIn } from 'src/test-support';
import { ThemeProvider } from 'src/tessel';
import { AppRoutes } from './AppRoutes';

// Views talk to the server; here every request simply never answers.
const silentClient = () =>
  new ApolloClient({ cache: new InMemoryCache(), link: new ApolloLink(() => new Observable(() => undefined)) });

function Where() {
  const { pathname, search } = useLocation();
  return <output data-testid="where">{pathname + search}</output>;
}

const SPACE = '0123456789abcdef01234567';

type Row = [path: string, signedIn: boolean, mobile: boolean, landsOn: string, view: string];

const table: Row[] = [
  ['/?ref=mail', false, false, '/signin?ref=mail', 'view-signin'],
  ['/?ref=mail', true, false, '/overview?ref=mail', 'main-home'],
  ['/?ref=mail', true, true, '/redirect?ref=mail', 'view-redirect'],
  ['/?ref=mail', false, true, '/redirect?ref=mail', 'view-redirect'],
  ['/signin', false, false, '/signin', 'view-signin'],
  ['/signin?next=1', true, false, '/overview?next=1', 'main-home'],
  ['/signin', true, true, '/signin', 'view-signin'],
  ['/signup/forgot?e=x', true, false, '/overview?e=x', 'main-home'],
  ['/signup/recover', false, false, '/signup/recover', 'view-update-password'],
  ['/signup/finish', false, false, '/signup/finish', 'view-signup-finish'],
  ['/signup/verify', true, true, '/signup/verify', 'view-verify-email'],
  // The hand-over page keeps phones; a desktop browser is sent on to "/" at once.
  ['/redirect', true, false, '/overview', 'main-home'],
  ['/mobile', false, false, '/signin', 'view-signin'],
  ['/mobile', false, true, '/mobile', 'view-redirect'],
  ['/mobile/task/5', true, true, '/mobile/task/5', 'view-redirect'],
  ['/signup/invite/p1', true, false, '/signup/invite/p1', 'view-signup-invite'],
  ['/signup/invite/p1/u2', false, false, '/signup/invite/p1/u2', 'view-signup-invite'],
  ['/signup/user/p/p1', true, false, '/signup/user/p/p1', 'view-signup-user'],
  ['/signup/user/u/u1', false, false, '/signup/user/u/u1', 'view-signup-user'],
  ['/signup/user/i/u1', false, false, '/signup/user/i/u1', 'view-signup-user'],
  ['/signup/user/', false, false, '/signup/user/', 'view-signup-user'],
  ['/meetingroom/room1', false, false, '/meetingroom/room1', 'view-meeting-room'],
  ['/share/media/f1', false, false, '/share/media/f1', 'view-share-media'],
  ['/share/doc/d1', false, false, '/share/doc/d1', 'view-share-doc'],
  ['/doceditor', false, false, '/doceditor', 'view-doc-editor'],
  ['/doceditor/d1', false, true, '/doceditor/d1', 'view-doc-editor'],
  ['/chats', false, false, '/chats', 'main-chat'],
  ['/chats/c1', true, false, '/chats/c1', 'main-chat'],
  [`/${SPACE}/docs/f1/d/w1`, false, false, `/${SPACE}/docs/f1/d/w1`, 'main-docs'],
  [`/${SPACE}/tasks?view=1`, false, false, '/signin?view=1', 'view-signin'],
  [`/${SPACE}/tasks`, true, false, `/${SPACE}/tasks`, 'main-tasks'],
  [`/${SPACE}/files/folder1`, true, false, `/${SPACE}/files/folder1`, 'main-files'],
  [`/${SPACE}/meets`, true, false, `/${SPACE}/meets`, 'main-meets'],
  [`/${SPACE}/profile`, true, false, `/${SPACE}/profile`, 'main-profile'],
  ['/overview', true, false, '/overview', 'main-home'],
  ['/overview', false, false, '/signin', 'view-signin'],
  ['/a/b/c/x/y/z?q=1', false, false, '/signin?q=1', 'view-signin'],
];

describe('route table', () => {
  beforeAll(() => {
    initTranslations();
  });
  afterEach(() => {
    cleanup();
    clearCookies();
    vi.restoreAllMocks();
  });

  it.each(table)('%s (signed in %s, mobile %s) lands on %s with %s', { timeout: 20_000 }, async (path, signedIn, mobile, landsOn, view) => {
    setSignedIn(signedIn);
    setMobile(mobile);
    const ready = vi.fn();
    render(
      <MemoryRouter initialEntries={[path]}>
        <ApolloProvider client={silentClient()}>
          <ThemeProvider>
            <ReadyContext.Provider value={ready}>
              <AppRoutes />
              <Where />
            </ReadyContext.Provider>
          </ThemeProvider>
        </ApolloProvider>
      </MemoryRouter>,
    );
    // Views are lazy chunks: the first load of one can take a while on a busy machine.
    expect(await screen.findByTestId(view, {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getByTestId('where').textContent).toBe(landsOn);
    // Every routed page lets the loading screen go once it is on screen.
    await waitFor(() => expect(ready).toHaveBeenCalled(), { timeout: 10_000 });
  });
});
