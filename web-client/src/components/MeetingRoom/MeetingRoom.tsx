import { useTranslation } from 'react-i18next';
import { PlaceholderPage } from 'src/components/basics/PlaceholderPage';

export default function MeetingRoom() {
  const { t } = useTranslation();
  return <PlaceholderPage title={t('meetingroom.title')} testId="view-meeting-room" />;
}
