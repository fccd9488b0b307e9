import { cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearCookies, setMobile, setSignedIn } from 'src/test-support';
import { initTranslations } from 'src/utils/startup/i18n';
import { graphQLError, renderAuthView, type Responder } from './auth-test-harness';
import Signin from './Signin';
import SignupInvite from './SignupInvite';

const page = vi.hoisted(() => ({ loaded: [] as string[] }));
vi.mock('src/hooks/users/page-load', async (original) => ({
  ...(await original<typeof import('src/hooks/users/page-load')>()),
  loadPage: (address: string) => page.loaded.push(address),
}));

const loginOk: Responder = () => ({ data: { login: { token: 'session-token', user: { team: { url: 'acme' } } } } });

function show(respond: Responder = loginOk, address = '/signin?ref=mail') {
  return renderAuthView(<Signin />, { route: '/signin', address, respond });
}

const emailBox = () => screen.getByLabelText('Email');
const passwordBox = () => screen.getByLabelText('Password');

describe('Signin', () => {
  beforeAll(() => initTranslations());
  beforeEach(() => setMobile(false));
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    page.loaded = [];
  });

  it.each([
    ['', 'secret', 'Email cannot be empty', null],
    ['not-an-email', 'secret', 'Email invalid', null],
    ['ann@example.com', '', null, 'Password cannot be empty'],
    ['  ', '', 'Email cannot be empty', 'Password cannot be empty'],
  ])('email %j and password %j: messages %j / %j and nothing is sent', async (email, password, emailMsg, passwordMsg) => {
    const { sent } = show();
    const user = userEvent.setup();
    if (email) await user.type(emailBox(), email);
    if (password) await user.type(passwordBox(), password);
    await user.click(screen.getByRole('button', { name: 'Sign in' }));
    const alerts = screen.queryAllByRole('alert').map((a) => a.textContent);
    expect(alerts).toEqual([emailMsg, passwordMsg].filter(Boolean));
    expect(sent).toEqual([]);
  });

  it.each([
    ['No such user found', 'Invalid email'],
    ['Invalid password', 'Invalid password'],
    ['Too many attempts. Please try again later.', 'Too many attempts. Please try again later.'],
    ['Internal error', 'An unexpected error occurred'],
  ])('the server error %j shows %j and keeps the page', async (serverMessage, shown) => {
    show(() => graphQLError(serverMessage));
    const user = userEvent.setup();
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    expect(page.loaded).toEqual([]);
  });

  it('the right password of an account still waiting for its code goes back to the code page', async () => {
    show(() => graphQLError('Account not verified'));
    const user = userEvent.setup();
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/signup/finish?ref=mail&email=ann%40example.com'));
    expect(page.loaded).toEqual([]);
  });

  it('a failed request shows "An unexpected error occurred"', async () => {
    show(() => new Error('network down'));
    const user = userEvent.setup();
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    expect((await screen.findByRole('alert')).textContent).toBe('An unexpected error occurred');
  });

  it('Enter submits Login with the trimmed email and loads the page fresh, keeping the query', async () => {
    const { sent } = show();
    const user = userEvent.setup();
    await user.type(emailBox(), ' ann@example.com ');
    await user.type(passwordBox(), 'secret{Enter}');
    await waitFor(() => expect(page.loaded).toHaveLength(1));
    expect(sent).toEqual([{ name: 'Login', variables: { email: 'ann@example.com', password: 'secret' } }]);
    // jsdom runs on localhost, a development host: the current host is kept.
    expect(page.loaded[0]).toBe('http://localhost:3000/?ref=mail');
  });

  it('on a phone it ends on the hand-over page with the email and no session token', async () => {
    setMobile(true);
    show();
    const user = userEvent.setup();
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toMatch(/^\/redirect/));
    const where = screen.getByTestId('where').textContent ?? '';
    expect(where).toBe('/redirect?ref=mail&email=ann%40example.com');
    expect(where).not.toContain('session-token');
    expect(page.loaded).toEqual([]);
  });

  it('leaving a field shows its error and editing it clears the error', async () => {
    show();
    const user = userEvent.setup();
    await user.click(emailBox());
    await user.tab();
    expect(screen.getByRole('alert').textContent).toBe('Email cannot be empty');
    // Tab moved on to the password field: typing in the email field again leaves it empty.
    await user.type(emailBox(), 'a');
    expect(screen.getAllByRole('alert').map((a) => a.textContent)).toEqual(['Password cannot be empty']);
    // Leaving the email field with "a" shows its new error; typing a password clears the other.
    await user.type(passwordBox(), 'x');
    expect(screen.getAllByRole('alert').map((a) => a.textContent)).toEqual(['Email invalid']);
  });

  it('a second Enter while the request runs sends nothing more', async () => {
    let release: () => void = () => undefined;
    const { sent } = show(() => new Promise((resolve) => (release = () => resolve(graphQLError('Wrong password')))));
    const user = userEvent.setup();
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    await user.type(passwordBox(), '{Enter}');
    release();
    await screen.findByRole('alert');
    expect(sent).toHaveLength(1);
  });

  it('Google sign-in loads the server start address with the encoded state', async () => {
    show(loginOk, '/signin?utm=x');
    await userEvent.setup().click(screen.getByRole('button', { name: 'Continue with Google' }));
    expect(page.loaded).toHaveLength(1);
    const [base, state] = page.loaded[0].split('?state=');
    expect(base).toBe('http://localhost:4000/api/oauth/google/start');
    expect(JSON.parse(atob(decodeURIComponent(state)))).toEqual({
      authType: 'signin',
      redirectUri: 'http://localhost:3000/redirect',
      platform: 'desktop',
      queryParams: { utm: 'x' },
    });
  });
});

describe('SignupInvite', () => {
  beforeAll(() => initTranslations());
  beforeEach(() => setMobile(false));
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    page.loaded = [];
  });

  const route = '/signup/invite/:project/:invited?';
  const respond: Responder = ({ name }) =>
    name === 'GetProjectBasic'
      ? { data: { getProjectBasic: { id: 'p1', name: 'Roadmap', logo: null, color: null } } }
      : loginOk({ name, variables: {} });

  it('names the space and signs in with it, so the user joins', async () => {
    const { sent } = renderAuthView(<SignupInvite />, { route, address: '/signup/invite/p1/u9', respond });
    expect(await screen.findByText('You\'ve been invited to join "Roadmap". Just log in or register to join!')).toBeTruthy();
    const user = userEvent.setup();
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    await waitFor(() => expect(page.loaded).toHaveLength(1));
    expect(sent.at(-1)).toEqual({ name: 'Login', variables: { email: 'ann@example.com', password: 'secret', project: 'p1' } });
  });

  it('Google sign-in from an invitation whose invitation segment is "undefined" carries the space only', async () => {
    renderAuthView(<SignupInvite />, { route, address: '/signup/invite/p1/undefined', respond });
    await userEvent.setup().click(screen.getByRole('button', { name: 'Continue with Google' }));
    const state = JSON.parse(atob(decodeURIComponent(page.loaded[0].split('?state=')[1]))) as Record<string, unknown>;
    expect(state.project).toBe('p1');
    expect(state).not.toHaveProperty('invited');
  });

  it('an unknown space sends the visitor to the sign-up page', async () => {
    renderAuthView(<SignupInvite />, { route, address: '/signup/invite/p1', respond: () => graphQLError('not found') });
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/signup/user'));
  });

  it.each([
    [{ data: { joinProject: { id: 'p1' } } }, '/p1', true],
    [graphQLError('Not allowed'), '/signup/invite/p1/u9', false],
  ])('a signed-in visitor joins the space at once: answer %j leads to %s', async (answer, landsOn, toast) => {
    setSignedIn(true);
    const { sent } = renderAuthView(<SignupInvite />, {
      route,
      address: '/signup/invite/p1/u9',
      respond: (op) => (op.name === 'JoinProject' ? answer : respond(op)),
    });
    await waitFor(() => expect(sent).toContainEqual({ name: 'JoinProject', variables: { project: 'p1' } }));
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe(landsOn));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByText('Project joined') !== null).toBe(toast);
    if (toast) expect(screen.getByText('You have been joined to the project')).toBeTruthy();
    expect(sent.filter((s) => s.name === 'JoinProject')).toHaveLength(1);
    clearCookies();
  });

  it('a signed-out visitor joins nothing', async () => {
    clearCookies();
    const { sent } = renderAuthView(<SignupInvite />, { route, address: '/signup/invite/p1/u9', respond });
    await screen.findByText(/You've been invited/);
    expect(sent.map((s) => s.name)).toEqual(['GetProjectBasic']);
  });
});
