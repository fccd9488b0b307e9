import { useTranslation } from 'react-i18next';

export default function Meets() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-meets">
      <h1 className="qv-mainscreen__title">{t('sidebar.meets')}</h1>
    </section>
  );
}
