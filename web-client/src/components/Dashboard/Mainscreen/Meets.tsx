import { Video } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { EmptyState } from './EmptyState';

export default function Meets() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-meets">
      <h1 className="qv-mainscreen__title">{t('sidebar.meets')}</h1>
      <EmptyState icon={Video} title={t('workspace.noMeetings')} text={t('workspace.noMeetingsText')} />
    </section>
  );
}
