import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { stripQueryParams } from 'src/hooks/users/page-load';
import { useAuthentification } from 'src/hooks/users/use-authentification';
import { Button, useDialog } from 'src/tessel';
import { AuthLayout } from './AuthLayout';
import { AuthTextField, FormError } from './AuthTextField';
import { passwordFieldError } from './field-checks';

function readLink(): { email: string; token: string } | null {
  const params = new URLSearchParams(window.location.search);
  const email = params.get('email');
  const token = params.get('token');
  return email && token ? { email, token } : null;
}

export default function UpdatePassword() {
  const { t } = useTranslation();
  const auth = useAuthentification();
  const { showToast } = useDialog();
  const [link] = useState(readLink);
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const warned = useRef(false);

  useEffect(() => {
    if (link || warned.current) return;
    warned.current = true;
    showToast({ variant: 'error', title: t('auth.recover.wrongUrlTitle'), description: t('auth.recover.wrongUrlDescription') });
  }, [link, showToast, t]);

  const confirmError = (first: string, second: string): string | false => {
    if (!second) return t('auth.errors.confirmEmpty');
    if (first !== second) return t('auth.errors.passwordsDiffer');
    return false;
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (auth.loading) return;
    const passwordError = passwordFieldError(password, t);
    const secondError = confirmError(password, confirm);
    auth.setFieldError('password', passwordError);
    auth.setFieldError('confirm', secondError);
    if (passwordError || secondError) return;
    if (!link) {
      showToast({ variant: 'error', title: t('auth.recover.wrongUrlTitle'), description: t('auth.recover.wrongUrlDescription') });
      return;
    }
    setFailure(null);
    const message = await auth.handleUpdatePassword(link.email, password, link.token);
    stripQueryParams(['token']);
    setFailure(message);
  };

  return (
    <AuthLayout title={t('auth.recover.title')} testId="view-update-password">
      <form className="qv-auth__form" onSubmit={(event) => void submit(event)} noValidate>
        <AuthTextField
          label={t('auth.recover.password')}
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
        <AuthTextField
          label={t('auth.recover.confirm')}
          type="password"
          autoComplete="new-password"
          value={confirm}
          error={auth.error.confirm}
          onChange={(value) => {
            setConfirm(value);
            auth.clearError('confirm');
          }}
          onBlur={() => auth.setFieldError('confirm', confirmError(password, confirm))}
        />
        <FormError message={failure} />
        <Button type="submit" disabled={auth.loading}>
          {t('auth.recover.submit')}
        </Button>
      </form>
    </AuthLayout>
  );
}
