import { useTranslation } from 'react-i18next';

export default function Tasks() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-tasks">
      <h1 className="qv-mainscreen__title">{t('sidebar.tasks')}</h1>
    </section>
  );
}
