import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function SignupFinish() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('auth.finish.title')} testId="view-signup-finish" />;
}
