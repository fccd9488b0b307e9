import { useTranslation } from 'react-i18next';

export default function Files() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-files">
      <h1 className="qv-mainscreen__title">{t('sidebar.files')}</h1>
    </section>
  );
}
