import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { useNavigate } from 'react-router';
import { useRailStore } from 'src/components/stores/rail-state';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { GET_AI_CONVERSATIONS, SET_AI_CONVERSATION } from 'src/js/queries';

interface Conversation {
  id: string;
  lastMessage?: string | null;
  createdAt?: string | null;
}

/** An assistant conversation nobody wrote in yet. */
export function isEmptyConversation(c: Conversation): boolean {
  return !c.lastMessage || c.lastMessage === c.createdAt;
}

/** Where each rail section leads. */
export function useRailActions() {
  const client = useApolloClient();
  const navigate = useNavigate();
  const { project } = useParams();
  const { spaces } = useSpaceData();
  const space = project ?? 'overview';

  const openSection = useCallback(
    (section: string) => {
      if (section === 'overview') navigate(`/${space}`);
      else navigate(`/${space}/${section}`);
    },
    [navigate, space],
  );

  const openChats = useCallback(() => {
    const latest = [...spaces]
      .filter((s) => s.lastMessage)
      .sort((a, b) => String(b.lastMessage).localeCompare(String(a.lastMessage)))[0];
    navigate(latest ? `/chats/${latest.id}?type=all` : '/chats?type=all');
  }, [navigate, spaces]);

  const openAssistant = useCallback(async () => {
    useRailStore.getState().setAskAi(true);
    try {
      const { data } = await client.query<{ getAiConversations: Conversation[] | null }>({
        query: GET_AI_CONVERSATIONS,
        fetchPolicy: 'cache-first',
        context: { silentError: true },
      });
      const empty = (data?.getAiConversations ?? []).find(isEmptyConversation);
      let id = empty?.id;
      if (!id) {
        const { data: made } = await client.mutate<{ setAiConversation: Conversation | null }>({
          mutation: SET_AI_CONVERSATION,
          variables: { type: 'basic' },
        });
        id = made?.setAiConversation?.id;
      }
      if (!id) {
        useRailStore.getState().setAskAi(false);
        return;
      }
      const target = `/chats/${id}?type=ai`;
      useRailStore.getState().setAskAi(true, target);
      navigate(target);
    } catch (error) {
      console.error('Assistant conversation not opened:', error);
      useRailStore.getState().setAskAi(false);
    }
  }, [client, navigate]);

  return { openSection, openChats, openAssistant };
}
