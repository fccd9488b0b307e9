import { useTranslation } from 'react-i18next';
import { Button } from 'src/tessel';

export function LoadFailedPanel({ onRetry }: { onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="qv-editor-failed" role="alert" data-testid="editor-load-failed">
      <h3 className="qv-editor-failed__title">{t('editor.failed.title', 'Oops! Something went wrong.')}</h3>
      <p className="qv-editor-failed__text">
        {t(
          'editor.failed.text',
          'Please try again in a few moments. If the problem persists, please contact our support team.',
        )}
      </p>
      <Button onClick={onRetry}>{t('editor.failed.retry', 'Try again')}</Button>
    </div>
  );
}
