import { useQuery } from '@apollo/client';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { GET_MESSAGES } from 'src/js/queries';
import type { Message } from 'src/js/types';
import { getCookie } from 'src/utils/helpers/get-cookie';
import { chatVariables, mainList, PAGE_SIZE, visibleMessages, type ChatRef } from './message-view';

interface Options {
  activity?: boolean;
  skip?: boolean;
}

/**
 * The history of one chat: the cached list (pages merge into it by id, live messages join it
 * through the subscription handlers), `allMessages` newest first with replies, the main list
 * `normalizedMessages` oldest first, and paging by twenty with `fetchMoreMessages`.
 */
export function useMessagesData(chat: ChatRef | null, { activity = false, skip = false }: Options = {}) {
  const chatKey = chat ? `${chat.kind}:${chat.id}` : '';
  const variables = useMemo(() => (chat ? chatVariables(chat) : {}), [chatKey]); // eslint-disable-line react-hooks/exhaustive-deps
  const signedOut = getCookie('user') === null;
  const { data, loading, fetchMore, refetch } = useQuery<{ getMessages: Message[] }>(GET_MESSAGES, {
    variables,
    skip: !chat || skip || signedOut,
  });

  // Paging state belongs to one chat: until older pages were asked for, the first answer
  // decides whether there are more (a full page means there may be).
  const [paging, setPaging] = useState<{ chatKey: string; offset: number; hasMore: boolean } | null>(null);
  const [isFetchingMore, setFetchingMore] = useState(false);
  const inFlight = useRef(false);
  const currentChat = useRef(chatKey);
  useEffect(() => {
    currentChat.current = chatKey;
  }, [chatKey]);

  const page = data?.getMessages;
  const own = paging?.chatKey === chatKey ? paging : null;
  const hasMore = own ? own.hasMore : (page?.length ?? 0) >= PAGE_SIZE;
  const offset = own?.offset ?? 0;

  const fetchMoreMessages = useCallback(async (): Promise<boolean> => {
    if (!chat || inFlight.current || !hasMore) return false;
    inFlight.current = true;
    setFetchingMore(true);
    const startedFor = chatKey;
    const first = offset + PAGE_SIZE;
    try {
      const result = await fetchMore({ variables: { ...variables, first } });
      if (currentChat.current !== startedFor) return false;
      const got = result.data?.getMessages ?? [];
      setPaging({ chatKey: startedFor, offset: first, hasMore: got.length === PAGE_SIZE });
      return got.length > 0;
    } catch (error) {
      console.error('Loading older messages failed', error);
      if (currentChat.current === startedFor) setPaging({ chatKey: startedFor, offset, hasMore: false });
      return false;
    } finally {
      inFlight.current = false;
      setFetchingMore(false);
    }
  }, [chat, chatKey, fetchMore, hasMore, offset, variables]);

  const allMessages = useMemo(() => visibleMessages(page ?? [], activity), [page, activity]);
  const normalizedMessages = useMemo(() => mainList(allMessages), [allMessages]);

  return { allMessages, normalizedMessages, hasMore, loading: loading && !page, isFetchingMore, fetchMoreMessages, refetch };
}
