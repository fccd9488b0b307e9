import { cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setMobile } from 'src/test-support';
import { initTranslations } from 'src/utils/startup/i18n';
import { graphQLError, renderAuthView, type Responder, type SentOperation } from './auth-test-harness';
import SignupFinish from './SignupFinish';
import SignupUser from './SignupUser';

const page = vi.hoisted(() => ({ loaded: [] as string[] }));
vi.mock('src/hooks/users/page-load', async (original) => ({
  ...(await original<typeof import('src/hooks/users/page-load')>()),
  loadPage: (address: string) => page.loaded.push(address),
}));

const created = { data: { setUserBasic: { token: 't', user: { id: 'u1', firstname: 'Ann', lastname: ' ', email: 'ann@example.com' } } } };

function server(checkEmail: string | Error = 'No Registered', signUp: Responder = () => created): Responder {
  return (op: SentOperation) => {
    if (op.name === 'CheckEmailMutation') return checkEmail instanceof Error ? checkEmail : { data: { checkEmail } };
    if (op.name === 'GetUserBasic') return { data: { getUserBasic: { id: 'u7', email: 'pre@example.com' } } };
    return signUp(op);
  };
}

const nameBox = () => screen.getByLabelText('Full name');
const emailBox = () => screen.getByLabelText('Email');
const passwordBox = () => screen.getByLabelText('Password');
const alerts = () => screen.queryAllByRole('alert').map((a) => a.textContent);

describe('SignupUser', () => {
  beforeAll(() => initTranslations());
  beforeEach(() => setMobile(false));
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    page.loaded = [];
  });

  it.each([
    ['No Registered', []],
    ['Pending Registration', []],
    ['Pending Authentication', ['This address is waiting for its verification code. Sign up to enter it.']],
    ['Registered', ['Email already in use']],
    [new Error('offline'), ['Error checking email']],
  ])('leaving the email field when the server says %j shows %j', async (status, expected) => {
    renderAuthView(<SignupUser />, { route: '/signup/user/', address: '/signup/user/', respond: server(status) });
    const user = userEvent.setup();
    await user.type(emailBox(), 'ann@example.com');
    await user.tab();
    await waitFor(() => expect(alerts()).toEqual(expected));
  });

  it.each([
    ['', 'Email cannot be empty'],
    ['ann@', 'Email invalid'],
  ])('leaving the email field with %j shows %j without asking the server', async (email, message) => {
    const { sent } = renderAuthView(<SignupUser />, { route: '/signup/user/', address: '/signup/user/', respond: server() });
    const user = userEvent.setup();
    await user.click(emailBox());
    if (email) await user.keyboard(email);
    await user.tab();
    expect(alerts()).toEqual([message]);
    expect(sent).toEqual([]);
  });

  it('the name field capitalises words; a one-word name signs up with a single space as last name', async () => {
    const { sent } = renderAuthView(<SignupUser />, {
      route: '/signup/user/p/:project/:invited?',
      address: '/signup/user/p/p1/u9?utm=x',
      respond: server(),
    });
    const user = userEvent.setup();
    await user.type(nameBox(), 'aNN');
    expect((nameBox() as HTMLInputElement).value).toBe('Ann');
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/signup/finish?utm=x&email=ann%40example.com'));
    expect(sent.find((s) => s.name === 'SetUserBasic')).toEqual({
      name: 'SetUserBasic',
      variables: { firstname: 'Ann', lastname: ' ', email: 'ann@example.com', password: 'secret', project: 'p1', invited: 'u9' },
    });
  });

  it.each([
    [graphQLError('Invitation expired'), 'Invitation expired'],
    [{ data: { setUserBasic: null } }, 'Error creating account'],
  ])('a failed sign-up shows %j under the form', async (answer, message) => {
    renderAuthView(<SignupUser />, { route: '/signup/user/', address: '/signup/user/', respond: server('No Registered', () => answer) });
    const user = userEvent.setup();
    await user.type(nameBox(), 'Ann Lee');
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    expect((await screen.findByTestId('form-error')).textContent).toBe(message);
  });

  it('signing up again with an address still waiting for its code carries on at the code page', async () => {
    const { sent } = renderAuthView(<SignupUser />, { route: '/signup/user/', address: '/signup/user/', respond: server('Pending Authentication') });
    const user = userEvent.setup();
    await user.type(nameBox(), 'Ann');
    await user.type(emailBox(), 'ann@example.com');
    await user.type(passwordBox(), 'secret{Enter}');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/signup/finish?email=ann%40example.com'));
    expect(sent.map((s) => s.name)).not.toContain('SetUserBasic');
  });

  it('an empty form shows every field message and sends no sign-up', async () => {
    const { sent } = renderAuthView(<SignupUser />, { route: '/signup/user/', address: '/signup/user/', respond: server() });
    await userEvent.setup().click(screen.getByRole('button', { name: 'Create account' }));
    await waitFor(() => expect(alerts()).toEqual(['Full name cannot be empty', 'Email cannot be empty', 'Password cannot be empty']));
    expect(sent.map((s) => s.name)).not.toContain('SetUserBasic');
  });

  it("completing an account made in advance sends the link's single-use token and keeps the email fixed", async () => {
    const { sent } = renderAuthView(<SignupUser />, {
      route: '/signup/user/u/:user',
      address: '/signup/user/u/link-secret?utm=x',
      respond: server('Registered', () => ({ data: { ediUserBasic: { token: 't', user: { id: 'u7' } } } })),
    });
    await waitFor(() => expect((emailBox() as HTMLInputElement).value).toBe('pre@example.com'));
    expect((emailBox() as HTMLInputElement).readOnly).toBe(true);
    const user = userEvent.setup();
    await user.type(nameBox(), 'ann marie lee');
    await user.type(passwordBox(), 'secret{Enter}');
    await waitFor(() => expect(page.loaded).toEqual(['http://localhost:3000/?utm=x']));
    expect(sent.find((s) => s.name === 'GetUserBasic')?.variables).toEqual({ id: 'link-secret' });
    expect(sent.find((s) => s.name === 'EdiUserBasic')?.variables).toEqual({
      id: 'link-secret',
      firstname: 'Ann',
      lastname: 'Marie Lee',
      email: 'pre@example.com',
      password: 'secret',
    });
    expect(sent.map((s) => s.name)).not.toContain('CheckEmailMutation');
  });
});

describe('SignupFinish', () => {
  beforeAll(() => initTranslations());
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    page.loaded = [];
  });

  const address = '/signup/finish?email=ann%40example.com';

  it('keeps digits only, enables "Verify code" at six and verifies on Enter', async () => {
    setMobile(false);
    const { sent } = renderAuthView(<SignupFinish />, {
      route: '/signup/finish',
      address,
      respond: () => ({ data: { verifyAccountCode: { token: 't', user: { id: 'u1' } } } }),
    });
    const user = userEvent.setup();
    const verify = screen.getByRole('button', { name: 'Verify code' }) as HTMLButtonElement;
    const box = screen.getByLabelText('Verification code') as HTMLInputElement;
    await user.type(box, '12a34-5');
    expect(box.value).toBe('12345');
    expect(verify.disabled).toBe(true);
    await user.type(box, '{Enter}');
    expect(sent).toEqual([]);
    await user.type(box, '67{Enter}');
    expect(box.value).toBe('123456');
    await waitFor(() => expect(page.loaded).toEqual(['http://localhost:3000/?email=ann%40example.com']));
    expect(sent).toEqual([{ name: 'VerifyAccountCode', variables: { email: 'ann@example.com', code: '123456' } }]);
  });

  it.each([
    [graphQLError('Code expired'), 'Code expired'],
    [{ data: { verifyAccountCode: null } }, 'Invalid or expired code'],
  ])('a failed verification shows %j', async (answer, message) => {
    renderAuthView(<SignupFinish />, { route: '/signup/finish', address, respond: () => answer });
    await userEvent.setup().type(screen.getByLabelText('Verification code'), '123456{Enter}');
    expect((await screen.findByTestId('form-error')).textContent).toBe(message);
  });

  it('"Resend code" asks for a new mail to the address', async () => {
    const { sent } = renderAuthView(<SignupFinish />, { route: '/signup/finish', address, respond: () => ({ data: { resendEmail: true } }) });
    await userEvent.setup().click(screen.getByRole('button', { name: 'Resend code' }));
    await waitFor(() => expect(sent).toEqual([{ name: 'ResendEmail', variables: { email: 'ann@example.com' } }]));
  });
});
