import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function SignupInvite() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('auth.invite.title')} testId="view-signup-invite" />;
}
