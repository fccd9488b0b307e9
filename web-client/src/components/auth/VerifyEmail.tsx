import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { stripQueryParams } from 'src/hooks/users/page-load';
import { useAuthentification } from 'src/hooks/users/use-authentification';
import { Button, useDialog } from 'src/tessel';
import { AuthLayout } from './AuthLayout';

type Stage = 'invalid' | 'verifying' | 'alreadyVerified' | 'noUser' | 'failed';

function readLink(): { email: string; token: string } | null {
  const params = new URLSearchParams(window.location.search);
  const email = params.get('email');
  const token = params.get('token');
  return email && token ? { email, token } : null;
}

export default function VerifyEmail() {
  const { t } = useTranslation();
  const auth = useAuthentification();
  const { showToast } = useDialog();
  const [link] = useState(readLink);
  const [stage, setStage] = useState<Stage>(link ? 'verifying' : 'invalid');
  const started = useRef(false);
  const { handleVerifyAccount } = auth;

  useEffect(() => {
    if (!link || started.current) return;
    started.current = true;
    void handleVerifyAccount(link.email, link.token).then((outcome) => {
      // The link's token is spent either way; it must not linger in the address bar or history.
      stripQueryParams(['token']);
      if (outcome.ok) return;
      const message = outcome.message ?? '';
      if (message.includes('Link used')) setStage('alreadyVerified');
      else if (message.includes('No such user')) setStage('noUser');
      else setStage('failed');
    });
  }, [handleVerifyAccount, link]);

  const resend = async () => {
    if (link && (await auth.handleResendEmail(link.email))) showToast({ variant: 'success', title: t('auth.verify.resent') });
  };

  const text: Record<Stage, string> = {
    invalid: t('auth.verify.invalidLink'),
    verifying: t('auth.verify.verifying'),
    alreadyVerified: t('auth.verify.alreadyVerified'),
    noUser: t('auth.verify.noUser'),
    failed: t('auth.verify.failed'),
  };

  return (
    <AuthLayout title={t('auth.verify.title')} testId="view-verify-email">
      <p className="qv-auth__text" role="status">
        {text[stage]}
      </p>
      {stage === 'alreadyVerified' && <Link to="/signin">{t('auth.verify.goToLogin')}</Link>}
      {stage === 'noUser' && <Link to="/signup/user">{t('auth.verify.register')}</Link>}
      {stage === 'failed' && <Button onClick={() => void resend()}>{t('auth.verify.resend')}</Button>}
    </AuthLayout>
  );
}
