import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function VerifyEmail() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('auth.verify.title')} testId="view-verify-email" />;
}
