import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function DocEditorPage() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('doceditor.title')} testId="view-doc-editor" />;
}
