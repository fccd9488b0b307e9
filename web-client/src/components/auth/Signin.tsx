import { useTranslation } from 'react-i18next';
import { AuthLayout } from './AuthLayout';
import { SigninForm } from './SigninForm';

export default function Signin() {
  const { t } = useTranslation();
  return (
    <AuthLayout title={t('auth.signin.title')} testId="view-signin">
      <p className="qv-auth__text">{t('auth.signin.subtitle')}</p>
      <SigninForm />
    </AuthLayout>
  );
}
