import { MessageCircle } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { EmptyState } from '../Mainscreen/EmptyState';

export default function ChatFull() {
  const { t } = useTranslation();
  return (
    <section className="qv-mainscreen" data-testid="main-chat">
      <h1 className="qv-mainscreen__title">{t('sidebar.chats')}</h1>
      <EmptyState icon={MessageCircle} title={t('workspace.noChats')} text={t('workspace.noChatsText')} />
    </section>
  );
}
