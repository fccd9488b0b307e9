import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { codeDigits } from 'src/hooks/users/auth-validation';
import { useAuthentification } from 'src/hooks/users/use-authentification';
import { Button, useDialog } from 'src/tessel';
import { AuthLayout } from './AuthLayout';
import { AuthTextField, FormError } from './AuthTextField';

export default function SignupFinish() {
  const { t } = useTranslation();
  const [search] = useSearchParams();
  const email = search.get('email') ?? '';
  const auth = useAuthentification();
  const { showToast } = useDialog();
  const [code, setCode] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const complete = code.length === 6;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (auth.loading || !complete) return;
    setFailure(null);
    const outcome = await auth.handleVerifyAccountCode(email, code);
    if (!outcome.ok) setFailure(outcome.message || t('auth.finish.invalidCode'));
  };

  const resend = async () => {
    if (await auth.handleResendEmail(email)) showToast({ variant: 'success', title: t('auth.finish.resent') });
  };

  return (
    <AuthLayout title={t('auth.finish.title')} testId="view-signup-finish">
      <p className="qv-auth__text">{t('auth.finish.subtitle', { email })}</p>
      <form className="qv-auth__form" onSubmit={(event) => void submit(event)} noValidate>
        <AuthTextField
          label={t('auth.finish.code')}
          inputMode="numeric"
          autoComplete="one-time-code"
          value={code}
          error={false}
          onChange={(value) => {
            setCode(codeDigits(value));
            setFailure(null);
          }}
        />
        <FormError message={failure} />
        <Button type="submit" disabled={!complete || auth.loading}>
          {t('auth.finish.verify')}
        </Button>
      </form>
      <Button variant="secondary" onClick={() => void resend()}>
        {t('auth.finish.resend')}
      </Button>
    </AuthLayout>
  );
}
