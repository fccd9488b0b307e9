import { useQuery } from '@apollo/client';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useParams } from 'react-router';
import { capitalizeWords } from 'src/hooks/users/auth-validation';
import { useAuthentification } from 'src/hooks/users/use-authentification';
import { GET_USER_BASIC } from 'src/js/queries';
import type { UserBasic } from 'src/js/types';
import { Button } from 'src/tessel';
import { AuthLayout } from './AuthLayout';
import { AuthTextField, FormError } from './AuthTextField';
import { passwordFieldError } from './field-checks';

export default function SignupUser() {
  const { t } = useTranslation();
  const { user: presetUser } = useParams<{ user?: string }>();
  const auth = useAuthentification();
  const [fullname, setFullname] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [formError, setFormError] = useState<string | null>(null);

  const completing = Boolean(presetUser);
  const preset = useQuery<{ getUserBasic: UserBasic | null }>(GET_USER_BASIC, {
    variables: { id: presetUser },
    skip: !completing,
    fetchPolicy: 'no-cache',
    context: { silentError: true },
  });
  // The account's email is fixed when it was created in advance.
  const shownEmail = completing ? (preset.data?.getUserBasic?.email ?? '') : email;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (auth.loading) return;
    setFormError(null);
    const failure = await auth.signUp({ fullname, email: shownEmail, password });
    setFormError(failure);
  };

  return (
    <AuthLayout title={t('auth.signupUser.title')} testId="view-signup-user">
      <form className="qv-auth__form" onSubmit={(event) => void submit(event)} noValidate>
        <AuthTextField
          label={t('auth.signupUser.fullname')}
          autoComplete="name"
          value={fullname}
          error={auth.error.fullname}
          onChange={(value) => {
            setFullname(capitalizeWords(value));
            auth.clearError('fullname');
          }}
          onBlur={() => auth.setFieldError('fullname', fullname.trim() ? false : t('auth.errors.fullnameEmpty'))}
        />
        <AuthTextField
          label={t('auth.fields.email')}
          type="email"
          autoComplete="email"
          value={shownEmail}
          readOnly={completing}
          error={auth.error.email}
          onChange={(value) => {
            setEmail(value);
            auth.clearError('email');
          }}
          onBlur={() => {
            if (!completing) void auth.verifyEmail(email);
          }}
        />
        <AuthTextField
          label={t('auth.fields.password')}
          type="password"
          autoComplete="new-password"
          value={password}
          error={auth.error.password}
          onChange={(value) => {
            setPassword(value);
            auth.clearError('password');
          }}
          onBlur={() => auth.setFieldError('password', passwordFieldError(password, t))}
        />
        <FormError message={formError} />
        <Button type="submit" disabled={auth.loading}>
          {t('auth.signupUser.submit')}
        </Button>
      </form>
      {!completing && (
        <div className="qv-auth__providers">
          <Button variant="secondary" onClick={auth.handleGoogleSignIn}>
            {t('auth.signin.google')}
          </Button>
          <Button variant="secondary" onClick={auth.handleAppleSignIn}>
            {t('auth.signin.apple')}
          </Button>
        </div>
      )}
      <div className="qv-auth__links">
        <span>{t('auth.signupUser.haveAccount')}</span>
        <Link to={`/signin${window.location.search}`}>{t('auth.signupUser.signin')}</Link>
      </div>
    </AuthLayout>
  );
}
