import { useTranslation } from 'react-i18next';

export default function Profile() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-profile">
      <h1 className="qv-mainscreen__title">{t('dashboard.profile')}</h1>
    </section>
  );
}
