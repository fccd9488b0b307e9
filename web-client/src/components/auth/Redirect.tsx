import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function Redirect() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('auth.redirect.title')} testId="view-redirect" />;
}
