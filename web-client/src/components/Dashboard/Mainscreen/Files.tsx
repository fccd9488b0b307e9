import { ArrowLeft, ArrowRight, Folder } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useHistoryNavigation } from 'src/hooks/use-history-navigation';
import { Icon, PlainButton } from 'src/tessel';
import { EmptyState } from './EmptyState';

export default function Files() {
  const { t } = useTranslation();
  const { canGoBack, canGoForward, goBack, goForward } = useHistoryNavigation();
  return (
    <section className="qv-mainscreen" data-testid="main-files">
      <div className="qv-mainscreen__head">
        <PlainButton type="button" className="qv-topbar__icon" aria-label={t('workspace.back')} disabled={!canGoBack} onClick={goBack}>
          <Icon icon={ArrowLeft} size={16} />
        </PlainButton>
        <PlainButton type="button" className="qv-topbar__icon" aria-label={t('workspace.forward')} disabled={!canGoForward} onClick={goForward}>
          <Icon icon={ArrowRight} size={16} />
        </PlainButton>
        <h1 className="qv-mainscreen__title">{t('sidebar.files')}</h1>
      </div>
      <EmptyState icon={Folder} title={t('workspace.noFiles')} text={t('workspace.noFilesText')} />
    </section>
  );
}
