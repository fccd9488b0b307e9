import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function ForgotPassword() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('auth.forgot.title')} testId="view-forgot-password" />;
}
