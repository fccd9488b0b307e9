import { useTranslation } from 'react-i18next';

export default function Docs() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-docs">
      <h1 className="qv-mainscreen__title">{t('sidebar.docs')}</h1>
    </section>
  );
}
