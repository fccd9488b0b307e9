import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function Signin() {
  const { t } = useTranslation();
  return (
    <PlaceholderPage title={t('auth.signin.title')} testId="view-signin">
      <p className="qv-placeholder__text">{t('auth.signin.subtitle')}</p>
    </PlaceholderPage>
  );
}
