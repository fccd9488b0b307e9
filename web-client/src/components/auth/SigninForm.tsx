import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { useAuthentification } from 'src/hooks/users/use-authentification';
import { Button } from 'src/tessel';
import { AuthTextField } from './AuthTextField';
import { emailFieldError, passwordFieldError } from './field-checks';

/** Email and password sign-in; on an invitation route the space is joined with it. */
export function SigninForm({ registerPath = '/signup/user' }: { registerPath?: string }) {
  const { t } = useTranslation();
  const auth = useAuthentification();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (auth.loading) return;
    void auth.signIn(email, password);
  };

  return (
    <>
      <form className="qv-auth__form" onSubmit={submit} noValidate>
        <AuthTextField
          label={t('auth.fields.email')}
          type="email"
          autoComplete="email"
          value={email}
          error={auth.error.email}
          onChange={(value) => {
            setEmail(value);
            auth.clearError('email');
          }}
          onBlur={() => auth.setFieldError('email', emailFieldError(email, t))}
        />
        <AuthTextField
          label={t('auth.fields.password')}
          type="password"
          autoComplete="current-password"
          value={password}
          error={auth.error.password}
          onChange={(value) => {
            setPassword(value);
            auth.clearError('password');
          }}
          onBlur={() => auth.setFieldError('password', passwordFieldError(password, t))}
        />
        <Button type="submit" disabled={auth.loading}>
          {t('auth.signin.submit')}
        </Button>
      </form>
      <div className="qv-auth__providers">
        <Button variant="secondary" onClick={auth.handleGoogleSignIn}>
          {t('auth.signin.google')}
        </Button>
        <Button variant="secondary" onClick={auth.handleAppleSignIn}>
          {t('auth.signin.apple')}
        </Button>
      </div>
      <div className="qv-auth__links">
        <Link to="/signup/forgot">{t('auth.signin.forgot')}</Link>
        <Link to={registerPath}>{t('auth.signin.register')}</Link>
      </div>
    </>
  );
}
