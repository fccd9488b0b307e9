import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function ShareDoc() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('share.doc')} testId="view-share-doc" />;
}
