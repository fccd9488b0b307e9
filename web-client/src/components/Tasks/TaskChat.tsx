import { useTranslation } from 'react-i18next';
import { ChatPanel } from 'src/components/Chats/ChatPanel';

/** The chat of a saved task, beside its dialog. */
export function TaskChat({ taskId, spaceId }: { taskId: string; spaceId?: string | null }) {
  const { t } = useTranslation();
  return (
    <aside className="qv-task-chat" data-testid="task-chat">
      <h2 className="qv-task-chat__title">{t('chats.taskChat', { defaultValue: 'Task Chat' })}</h2>
      <ChatPanel key={taskId} chat={{ kind: 'task', id: taskId }} presentation="inline" spaceId={spaceId} />
    </aside>
  );
}
