import { FileText } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { EmptyState } from './EmptyState';

export default function Docs() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-docs">
      <h1 className="qv-mainscreen__title">{t('sidebar.docs')}</h1>
      <EmptyState icon={FileText} title={t('workspace.noDocs')} text={t('workspace.noDocsText')} />
    </section>
  );
}
