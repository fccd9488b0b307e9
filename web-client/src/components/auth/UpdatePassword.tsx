import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function UpdatePassword() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('auth.recover.title')} testId="view-update-password" />;
}
