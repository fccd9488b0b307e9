import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { stripQueryParams } from 'src/hooks/users/page-load';
import { Button } from 'src/tessel';
import { detectPlatform } from 'src/utils/helpers/platform';
import { AuthLayout } from './AuthLayout';
import { appLink, openMobileApp, storeAddress } from './mobile-app';

// Read once, before the address is cleaned: the hand-over code must not stay in the history.
function takeHandover(): string {
  const params = new URLSearchParams(window.location.search);
  const link = appLink(params.get('token'), params.get('email'));
  stripQueryParams(['token']);
  return link;
}

export default function Redirect() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const platform = detectPlatform();
  const opened = useRef(false);
  const [link] = useState(takeHandover);

  useEffect(() => {
    if (platform === 'desktop') {
      navigate('/', { replace: true });
      return;
    }
    if (opened.current) return;
    opened.current = true;
    openMobileApp(platform, link);
  }, [navigate, platform, link]);

  return (
    <AuthLayout title={t('auth.redirect.redirectingTitle')} testId="view-redirect">
      <p className="qv-auth__text">{t('auth.redirect.redirectingText')}</p>
      {platform !== 'desktop' && (
        <div className="qv-auth__providers">
          <Button asChild>
            <a href={link}>{t('auth.redirect.openApp')}</a>
          </Button>
          <Button variant="secondary" asChild>
            <a href={storeAddress(platform)}>{platform === 'ios' ? t('auth.redirect.appStore') : t('auth.redirect.googlePlay')}</a>
          </Button>
        </div>
      )}
    </AuthLayout>
  );
}
