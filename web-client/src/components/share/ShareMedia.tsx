import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function ShareMedia() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('share.media')} testId="view-share-media" />;
}
