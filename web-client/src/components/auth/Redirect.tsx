import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { stripQueryParams } from 'src/hooks/users/page-load';
import { Button } from 'src/tessel';
import { detectPlatform } from 'src/utils/helpers/platform';
import { AuthLayout } from './AuthLayout';
import { APP_LINK, openMobileApp, storeAddress } from './mobile-app';

export default function Redirect() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const platform = detectPlatform();
  const opened = useRef(false);

  useEffect(() => {
    // Older links put a session token here; it must not stay in the address bar or history.
    stripQueryParams(['token']);
    if (platform === 'desktop') {
      navigate('/', { replace: true });
      return;
    }
    if (opened.current) return;
    opened.current = true;
    openMobileApp(platform);
  }, [navigate, platform]);

  return (
    <AuthLayout title={t('auth.redirect.redirectingTitle')} testId="view-redirect">
      <p className="qv-auth__text">{t('auth.redirect.redirectingText')}</p>
      {platform !== 'desktop' && (
        <div className="qv-auth__providers">
          <Button asChild>
            <a href={APP_LINK}>{t('auth.redirect.openApp')}</a>
          </Button>
          <Button variant="secondary" asChild>
            <a href={storeAddress(platform)}>{platform === 'ios' ? t('auth.redirect.appStore') : t('auth.redirect.googlePlay')}</a>
          </Button>
        </div>
      )}
    </AuthLayout>
  );
}
