import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { validateEmail, withoutSpaces } from 'src/hooks/users/auth-validation';
import { useAuthentification } from 'src/hooks/users/use-authentification';
import { Button } from 'src/tessel';
import { AuthLayout } from './AuthLayout';
import { AuthTextField } from './AuthTextField';

export default function ForgotPassword() {
  const { t } = useTranslation();
  const auth = useAuthentification();
  const [email, setEmail] = useState('');
  const [sentTo, setSentTo] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (auth.loading) return;
    if (await auth.handleRecoveryEmail(email)) setSentTo(withoutSpaces(email));
  };

  return (
    <AuthLayout title={t('auth.forgot.title')} testId="view-forgot-password">
      {sentTo ? (
        <p className="qv-auth__text" role="status">
          {t('auth.forgot.sent', { email: sentTo })}
        </p>
      ) : (
        <form className="qv-auth__form" onSubmit={(event) => void submit(event)} noValidate>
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
            onBlur={() => auth.setFieldError('email', validateEmail(withoutSpaces(email)) ? false : t('auth.errors.emailInvalid'))}
          />
          <Button type="submit" disabled={auth.loading}>
            {t('auth.forgot.submit')}
          </Button>
        </form>
      )}
      <div className="qv-auth__links">
        <Link to="/signin">{t('auth.forgot.back')}</Link>
      </div>
    </AuthLayout>
  );
}
