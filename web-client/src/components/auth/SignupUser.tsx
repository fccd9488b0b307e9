import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function SignupUser() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('auth.signupUser.title')} testId="view-signup-user" />;
}
