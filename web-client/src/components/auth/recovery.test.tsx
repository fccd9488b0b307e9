import { cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setMobile } from 'src/test-support';
import { initTranslations } from 'src/utils/startup/i18n';
import { graphQLError, renderAuthView } from './auth-test-harness';
import ForgotPassword from './ForgotPassword';
import UpdatePassword from './UpdatePassword';
import VerifyEmail from './VerifyEmail';

const page = vi.hoisted(() => ({ loaded: [] as string[] }));
vi.mock('src/hooks/users/page-load', async (original) => ({
  ...(await original<typeof import('src/hooks/users/page-load')>()),
  loadPage: (address: string) => page.loaded.push(address),
}));

const alerts = () => screen.queryAllByRole('alert').map((a) => a.textContent);

beforeAll(() => initTranslations());
beforeEach(() => setMobile(false));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  page.loaded = [];
});

describe('VerifyEmail', () => {
  const route = '/signup/verify';

  it.each(['/signup/verify', '/signup/verify?email=a%40b.c', '/signup/verify?token=x'])('%s is an invalid link', (address) => {
    const { sent } = renderAuthView(<VerifyEmail />, { route, address, respond: () => ({ data: null }) });
    expect(screen.getByRole('status').textContent).toBe('Invalid verification link');
    expect(sent).toEqual([]);
  });

  it('verifies once, strips the token from the address and loads the session', async () => {
    const { sent } = renderAuthView(<VerifyEmail />, {
      route,
      address: '/signup/verify?email=a%40b.c&token=link-secret',
      respond: () => ({ data: { verifyAccount: { token: 't', user: { id: 'u1' } } } }),
    });
    expect(screen.getByRole('status').textContent).toBe('Verifying your account...');
    await waitFor(() => expect(page.loaded).toEqual(['http://localhost:3000/?email=a%40b.c']));
    expect(sent).toEqual([{ name: 'VerifyAccount', variables: { email: 'a@b.c', token: 'link-secret' } }]);
    expect(window.location.search).toBe('?email=a%40b.c');
  });

  it.each([
    ['Link used', 'Your account was already verified! Go to Login.'],
    ['No such user', 'Your user was not found in Quorvane. Register again.'],
    ['Token mismatch', 'Something went wrong. Please resend the verification email and check your inbox.'],
  ])('the error %j shows %j', async (serverMessage, shown) => {
    renderAuthView(<VerifyEmail />, { route, address: '/signup/verify?email=a%40b.c&token=x', respond: () => graphQLError(serverMessage) });
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe(shown));
    expect(window.location.search).not.toContain('token');
  });

  it('after another failure the mail can be sent again', async () => {
    const { sent } = renderAuthView(<VerifyEmail />, {
      route,
      address: '/signup/verify?email=a%40b.c&token=x',
      respond: ({ name }) => (name === 'ResendEmail' ? { data: { resendEmail: true } } : graphQLError('boom')),
    });
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Resend verification email' }));
    await waitFor(() => expect(sent.at(-1)).toEqual({ name: 'ResendEmail', variables: { email: 'a@b.c' } }));
  });

  it('on a phone the hand-over page gets the email and no token', async () => {
    setMobile(true);
    renderAuthView(<VerifyEmail />, {
      route,
      address: '/signup/verify?email=a%40b.c&token=link-secret',
      respond: () => ({ data: { verifyAccount: { token: 'session', user: { id: 'u1' } } } }),
    });
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/redirect?email=a%40b.c'));
  });
});

describe('ForgotPassword', () => {
  const route = '/signup/forgot';

  it('leaving an invalid email shows "Email invalid"; Enter sends nothing then', async () => {
    const { sent } = renderAuthView(<ForgotPassword />, { route, address: route, respond: () => ({ data: null }) });
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('Email'), 'ann@');
    await user.tab();
    expect(alerts()).toEqual(['Email invalid']);
    await user.type(screen.getByLabelText('Email'), '{Enter}');
    expect(sent).toEqual([]);
  });

  it.each([
    [{ data: { forgotPassword: true } }, null],
    [{ data: { forgotPassword: false } }, 'Error sending recovery email'],
    [graphQLError('smtp down'), 'Error sending recovery email'],
  ])('answer %j shows %j', async (answer, message) => {
    const { sent } = renderAuthView(<ForgotPassword />, { route, address: route, respond: () => answer });
    await userEvent.setup().type(screen.getByLabelText('Email'), 'ann@example.com{Enter}');
    await waitFor(() => expect(sent).toEqual([{ name: 'ForgotPassword', variables: { email: 'ann@example.com' } }]));
    if (message) expect((await screen.findByRole('alert')).textContent).toBe(message);
    else expect((await screen.findByRole('status')).textContent).toBe('A reset link was sent to ann@example.com.');
  });
});

describe('UpdatePassword', () => {
  const route = '/signup/recover';
  const address = '/signup/recover?email=a%40b.c&token=reset-secret&ref=mail';

  it('without email or token in the address it warns with a toast', async () => {
    renderAuthView(<UpdatePassword />, { route, address: '/signup/recover?email=a%40b.c', respond: () => ({ data: null }) });
    expect(await screen.findByText('Wrong Url.')).toBeTruthy();
    expect(screen.getByText('Check token and email.')).toBeTruthy();
  });

  it.each([
    ['', '', ['Password cannot be empty', 'Confirmation cannot be empty']],
    ['secret', '', ['Confirmation cannot be empty']],
    ['secret', 'secreT', ['Passwords do not match']],
  ])('%j and %j show %j and send nothing', async (password, confirm, expected) => {
    const { sent } = renderAuthView(<UpdatePassword />, { route, address, respond: () => ({ data: null }) });
    const user = userEvent.setup();
    if (password) await user.type(screen.getByLabelText('New password'), password);
    if (confirm) await user.type(screen.getByLabelText('Confirm password'), confirm);
    await user.click(screen.getByRole('button', { name: 'Update password' }));
    expect(alerts()).toEqual(expected);
    expect(sent).toEqual([]);
  });

  it('sends the link token, strips it and loads the origin with the rest of the query', async () => {
    const { sent } = renderAuthView(<UpdatePassword />, {
      route,
      address,
      respond: () => ({ data: { updatePassword: { token: 't', user: { id: 'u1' } } } }),
    });
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('New password'), 'secret');
    await user.type(screen.getByLabelText('Confirm password'), 'secret{Enter}');
    await waitFor(() => expect(page.loaded).toEqual(['http://localhost:3000/?email=a%40b.c&ref=mail']));
    expect(sent).toEqual([{ name: 'UpdatePassword', variables: { email: 'a@b.c', password: 'secret', token: 'reset-secret' } }]);
    expect(window.location.search).toBe('?email=a%40b.c&ref=mail');
  });

  it.each([
    [graphQLError('Token expired'), 'Token expired'],
    [{ data: { updatePassword: null } }, 'Failed to update password. Please check your details or try again later.'],
  ])('a failed update shows %j', async (answer, message) => {
    renderAuthView(<UpdatePassword />, { route, address, respond: () => answer });
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('New password'), 'secret');
    await user.type(screen.getByLabelText('Confirm password'), 'secret{Enter}');
    expect((await screen.findByTestId('form-error')).textContent).toBe(message);
    expect(page.loaded).toEqual([]);
  });
});
