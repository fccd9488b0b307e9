import { MessageCircle } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { ChatList } from 'src/components/Chats/ChatList';
import { ChatPanel } from 'src/components/Chats/ChatPanel';
import { NewPrivat } from 'src/components/Chats/NewPrivat';
import { chatRefOf } from 'src/hooks/chats/chat-list';
import { useChatData } from 'src/hooks/chats/use-chat-data';
import { Button } from 'src/tessel';
import { EmptyState } from '../Mainscreen/EmptyState';

/** The chats screen: every people chat, newest first, and the open one beside the list. */
export default function ChatFull() {
  const { t } = useTranslation();
  const { chatid } = useParams();
  const navigate = useNavigate();
  const { chat, allChats, loading } = useChatData(chatid);
  const [writing, setWriting] = useState(false);

  // With no chat in the address, the newest one opens.
  useEffect(() => {
    if (!chatid && !loading && allChats.length > 0) navigate(`/chats/${allChats[0].id}`, { replace: true });
  }, [allChats, chatid, loading, navigate]);

  const ref = chat ? chatRefOf(chat) : null;
  return (
    <section className="qv-mainscreen qv-chat-full" data-testid="main-chat">
      <h1 className="qv-mainscreen__title">{t('sidebar.chats')}</h1>
      <Button size="small" onClick={() => setWriting(true)} data-testid="new-privat-open">
        {t('chats.newMessage', { defaultValue: 'New Message' })}
      </Button>
      {writing ? (
        <NewPrivat
          onClose={() => setWriting(false)}
          onCreated={(id) => {
            setWriting(false);
            navigate(`/chats/${id}`);
          }}
        />
      ) : null}
      {!loading && allChats.length === 0 ? (
        <EmptyState icon={MessageCircle} title={t('workspace.noChats')} text={t('workspace.noChatsText')} />
      ) : (
        <div className="qv-chat-full__body">
          <ChatList chats={allChats} activeId={chatid} onOpen={(id) => navigate(`/chats/${id}`)} />
          <div className="qv-chat-full__panel">
            {ref && chat ? (
              <>
                <h2 className="qv-chat-full__name" data-testid="chat-name">
                  {chat.name}
                </h2>
                <ChatPanel key={`${ref.kind}:${ref.id}`} chat={ref} />
              </>
            ) : null}
          </div>
        </div>
      )}
    </section>
  );
}
