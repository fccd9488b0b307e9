import { useTranslation } from 'react-i18next';

export default function Home() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-home">
      <h1 className="qv-mainscreen__title">{t('dashboard.home')}</h1>
    </section>
  );
}
