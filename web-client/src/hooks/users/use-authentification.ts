import { useApolloClient, type ApolloError, type DocumentNode, type OperationVariables } from '@apollo/client';
import type { GraphQLFormattedError } from 'graphql';
import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import {
  CHECK_EMAIL,
  EDI_USER_BASIC,
  FORGOT_PASSWORD,
  LOGIN,
  RESEND_EMAIL,
  SET_USER_BASIC,
  UPDATE_PASSWORD,
  VERIFY_ACCOUNT,
  VERIFY_ACCOUNT_CODE,
} from 'src/js/queries';
import { useDialog } from 'src/tessel';
import { isMobile } from 'src/utils/helpers/platform';
import { reportAuthEvent } from './auth-analytics';
import { currentQuery, handOverPath, sessionStartAddress } from './auth-address';
import { validateEmail, withoutSpaces, splitFullName } from './auth-validation';
import { buildOAuthState, oauthStartAddress } from './oauth-state';
import { loadPage } from './page-load';

export type AuthField = 'email' | 'password' | 'fullname' | 'confirm';
export type AuthErrors = Record<AuthField, string | false>;

const NO_ERRORS: AuthErrors = { email: false, password: false, fullname: false, confirm: false };

/** Statuses of `checkEmail` under which the address may still register. */
const FREE_EMAIL_STATUSES = ['No Registered', 'Pending Registration'];
/** An account signed up with a password whose address has not given its code yet. */
const AWAITING_CODE = 'Pending Authentication';

interface SignInResult {
  token?: string | null;
  user?: { id?: string; team?: { url?: string | null } | null } | null;
}

export interface Outcome {
  ok: boolean;
  /** The server's message, when it sent one. */
  message?: string;
}

interface Answer<T> {
  data?: T | null;
  errors?: readonly GraphQLFormattedError[];
}

function errorText(errors: readonly GraphQLFormattedError[] | undefined): string {
  return (errors ?? []).map((e) => e.message).join('\n');
}

function thrownText(failure: unknown): string {
  const apollo = failure as Partial<ApolloError>;
  const graphQL = apollo.graphQLErrors?.map((e) => e.message).join('\n');
  if (graphQL) return graphQL;
  return failure instanceof Error ? failure.message : '';
}

/**
 * Sign-in, sign-up, verification and recovery. Every failure is kept for the form to show; none
 * is thrown out of the view, and the transport's own error toasts are silenced for these calls.
 */
export function useAuthentification() {
  const client = useApolloClient();
  const navigate = useNavigate();
  const params = useParams<{ project?: string; invited?: string; user?: string }>();
  const { showToast } = useDialog();
  const { t } = useTranslation();
  const [loading, setLoading] = useState(false);
  const [checkingEmail, setCheckingEmail] = useState(false);
  const [error, setError] = useState<AuthErrors>(NO_ERRORS);
  const signUpRunning = useRef(false);

  const setFieldError = useCallback((field: AuthField, message: string | false) => {
    setError((current) => (current[field] === message ? current : { ...current, [field]: message }));
  }, []);
  const clearError = useCallback((field: AuthField) => setFieldError(field, false), [setFieldError]);

  const mutate = useCallback(
    async <T>(mutation: DocumentNode, variables: OperationVariables, bypassCache = true): Promise<Answer<T>> => {
      const result = await client.mutate<T>({
        mutation,
        variables,
        errorPolicy: 'all',
        fetchPolicy: bypassCache ? 'no-cache' : undefined,
        context: { silentError: true },
      });
      return { data: result.data, errors: result.errors };
    },
    [client],
  );

  const query = useCallback(
    async <T>(document: DocumentNode, variables: OperationVariables): Promise<Answer<T>> => {
      const result = await client.query<T>({
        query: document,
        variables,
        errorPolicy: 'all',
        fetchPolicy: 'network-only',
        context: { silentError: true },
      });
      return { data: result.data, errors: result.errors };
    },
    [client],
  );

  const project = params.project && params.project !== 'overview' ? params.project : undefined;
  const invited = params.invited && params.invited !== 'undefined' ? params.invited : undefined;

  /** Empty, malformed and taken addresses; sets the email field's error and returns it. */
  const verifyEmail = useCallback(
    async (raw: string): Promise<string | false> => {
      const email = withoutSpaces(raw);
      let message: string | false = false;
      if (!email) message = t('auth.errors.emailEmpty');
      else if (!validateEmail(email)) message = t('auth.errors.emailInvalid');
      else {
        setCheckingEmail(true);
        try {
          const answer = await query<{ checkEmail: string | null }>(CHECK_EMAIL, { email });
          if (answer.errors?.length) message = t('auth.errors.emailCheckFailed');
          else if (answer.data?.checkEmail === AWAITING_CODE) message = t('auth.errors.emailAwaitingCode');
          else if (!FREE_EMAIL_STATUSES.includes(answer.data?.checkEmail ?? '')) message = t('auth.errors.emailInUse');
        } catch {
          message = t('auth.errors.emailCheckFailed');
        } finally {
          setCheckingEmail(false);
        }
      }
      setFieldError('email', message);
      return message;
    },
    [query, setFieldError, t],
  );

  /** Ends a verified sign-in or sign-up: the phone's hand-over page, else a full page load. */
  const startSession = useCallback(
    (email: string, teamUrl?: string | null) => {
      if (isMobile()) navigate(handOverPath(email));
      else loadPage(sessionStartAddress(teamUrl));
    },
    [navigate],
  );

  const signIn = useCallback(
    async (rawEmail: string, password: string): Promise<boolean> => {
      reportAuthEvent('auth_login_attempted', { method: 'email' });
      const email = withoutSpaces(rawEmail);
      const emailError = !email ? t('auth.errors.emailEmpty') : !validateEmail(email) ? t('auth.errors.emailInvalid') : false;
      const passwordError = password ? false : t('auth.errors.passwordEmpty');
      setError({ ...NO_ERRORS, email: emailError, password: passwordError });
      if (emailError || passwordError) return false;
      setLoading(true);
      try {
        const answer = await mutate<{ login: SignInResult | null }>(LOGIN, { email, password, project }, false);
        if (answer.errors?.length) {
          const said = errorText(answer.errors);
          if (said.includes('No such user found')) setFieldError('email', t('auth.errors.invalidEmail'));
          else if (said.includes('Invalid password')) setFieldError('password', t('auth.errors.invalidPassword'));
          // The right password of an account still waiting for its code: back to the code page.
          else if (said.includes('Account not verified')) navigate(`/signup/finish${currentQuery({ email })}`);
          else if (said.includes('Too many attempts')) setFieldError('password', t('auth.errors.tooManyAttempts'));
          else setFieldError('password', t('auth.errors.unexpected'));
          return false;
        }
        startSession(email, answer.data?.login?.user?.team?.url ?? null);
        return true;
      } catch {
        setFieldError('password', t('auth.errors.unexpected'));
        return false;
      } finally {
        setLoading(false);
      }
    },
    [mutate, navigate, project, setFieldError, startSession, t],
  );

  /** Returns the form-level message of a failed sign-up, or null. */
  const signUp = useCallback(
    async (input: { fullname: string; email: string; password: string }): Promise<string | null> => {
      reportAuthEvent('auth_signup_started');
      const completing = Boolean(params.user);
      const email = withoutSpaces(input.email);
      const emailError = completing ? false : await verifyEmail(email);
      // Signed up before but never verified: carry on at the code page (it can send a new code).
      if (emailError && emailError === t('auth.errors.emailAwaitingCode')) {
        navigate(`/signup/finish${currentQuery({ email })}`);
        return null;
      }
      const passwordError = input.password ? false : t('auth.errors.passwordEmpty');
      const fullnameError = input.fullname.trim() ? false : t('auth.errors.fullnameEmpty');
      setError((current) => ({ ...current, email: emailError, password: passwordError, fullname: fullnameError }));
      if (emailError || passwordError || fullnameError) return null;
      if (signUpRunning.current) {
        showToast({ title: t('auth.signupUser.processingTitle'), description: t('auth.signupUser.processingDescription') });
        return null;
      }
      signUpRunning.current = true;
      setLoading(true);
      const { firstname, lastname } = splitFullName(input.fullname);
      try {
        if (completing) {
          // The link's user segment is the single-use token the server issued for this account.
          const answer = await mutate<{ ediUserBasic: SignInResult | null }>(EDI_USER_BASIC, {
            id: params.user,
            firstname,
            lastname,
            email,
            password: input.password,
          });
          if (answer.errors?.length || !answer.data?.ediUserBasic) return errorText(answer.errors) || t('auth.errors.createAccount');
          reportAuthEvent('auth_signup_completed');
          loadPage(sessionStartAddress(undefined));
          return null;
        }
        const answer = await mutate<{ setUserBasic: SignInResult | null }>(SET_USER_BASIC, {
          firstname,
          lastname,
          email,
          password: input.password,
          project,
          invited,
        });
        if (answer.errors?.length || !answer.data?.setUserBasic) return errorText(answer.errors) || t('auth.errors.createAccount');
        reportAuthEvent('auth_signup_completed');
        navigate(`/signup/finish${currentQuery({ email })}`);
        return null;
      } catch (failure) {
        return thrownText(failure) || t('auth.errors.createAccount');
      } finally {
        signUpRunning.current = false;
        setLoading(false);
      }
    },
    [invited, mutate, navigate, params.user, project, showToast, t, verifyEmail],
  );

  const finishVerification = useCallback(
    (email: string) => {
      reportAuthEvent('auth_signup_completed');
      startSession(email);
    },
    [startSession],
  );

  /** Runs `VerifyAccount` for a verification link; on success the session starts. */
  const handleVerifyAccount = useCallback(
    async (email: string, token: string): Promise<Outcome> => {
      setLoading(true);
      try {
        const answer = await query<{ verifyAccount: SignInResult | null }>(VERIFY_ACCOUNT, { email, token });
        if (answer.errors?.length || !answer.data?.verifyAccount) return { ok: false, message: errorText(answer.errors) };
        finishVerification(email);
        return { ok: true };
      } catch (failure) {
        return { ok: false, message: thrownText(failure) };
      } finally {
        setLoading(false);
      }
    },
    [finishVerification, query],
  );

  const handleVerifyAccountCode = useCallback(
    async (email: string, code: string): Promise<Outcome> => {
      setLoading(true);
      try {
        const answer = await query<{ verifyAccountCode: SignInResult | null }>(VERIFY_ACCOUNT_CODE, { email, code });
        if (answer.errors?.length || !answer.data?.verifyAccountCode) return { ok: false, message: errorText(answer.errors) };
        finishVerification(email);
        return { ok: true };
      } catch (failure) {
        return { ok: false, message: thrownText(failure) };
      } finally {
        setLoading(false);
      }
    },
    [finishVerification, query],
  );

  const handleResendEmail = useCallback(
    async (email: string): Promise<boolean> => {
      try {
        const answer = await mutate<{ resendEmail: boolean | null }>(RESEND_EMAIL, { email });
        return !answer.errors?.length && answer.data?.resendEmail === true;
      } catch {
        return false;
      }
    },
    [mutate],
  );

  const handleRecoveryEmail = useCallback(
    async (rawEmail: string): Promise<boolean> => {
      const email = withoutSpaces(rawEmail);
      if (!validateEmail(email)) {
        setFieldError('email', t('auth.errors.emailInvalid'));
        return false;
      }
      reportAuthEvent('auth_password_reset_requested');
      setLoading(true);
      try {
        const answer = await mutate<{ forgotPassword: boolean | null }>(FORGOT_PASSWORD, { email });
        const sent = !answer.errors?.length && answer.data?.forgotPassword === true;
        setFieldError('email', sent ? false : t('auth.errors.recoveryEmail'));
        return sent;
      } catch {
        setFieldError('email', t('auth.errors.recoveryEmail'));
        return false;
      } finally {
        setLoading(false);
      }
    },
    [mutate, setFieldError, t],
  );

  /** Returns the message of a failed update, or null once the new session is loading. */
  const handleUpdatePassword = useCallback(
    async (email: string, password: string, token: string): Promise<string | null> => {
      setLoading(true);
      try {
        const answer = await mutate<{ updatePassword: SignInResult | null }>(UPDATE_PASSWORD, { email, password, token });
        if (answer.errors?.length || !answer.data?.updatePassword) return errorText(answer.errors) || t('auth.errors.updatePassword');
        reportAuthEvent('auth_password_updated');
        loadPage(`${window.location.origin}/${currentQuery()}`);
        return null;
      } catch (failure) {
        return thrownText(failure) || t('auth.errors.updatePassword');
      } finally {
        setLoading(false);
      }
    },
    [mutate, t],
  );

  const oauth = useCallback(
    (provider: 'google' | 'apple') => {
      reportAuthEvent('auth_login_attempted', { method: provider });
      loadPage(oauthStartAddress(provider, buildOAuthState(params)));
    },
    [params],
  );
  const handleGoogleSignIn = useCallback(() => oauth('google'), [oauth]);
  const handleAppleSignIn = useCallback(() => oauth('apple'), [oauth]);

  return {
    signIn,
    signUp,
    verifyEmail,
    handleGoogleSignIn,
    handleAppleSignIn,
    handleRecoveryEmail,
    handleUpdatePassword,
    handleVerifyAccount,
    handleVerifyAccountCode,
    handleResendEmail,
    loading,
    checkingEmail,
    error,
    setFieldError,
    clearError,
  };
}
