import { useTranslation } from 'react-i18next';

export default function ChatFull() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-chat">
      <h1 className="qv-mainscreen__title">{t('sidebar.chats')}</h1>
    </section>
  );
}
