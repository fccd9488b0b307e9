import { useQuery } from '@apollo/client';
import { useMemo } from 'react';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { GET_PRIVATS } from 'src/js/queries';

export interface QuickChat {
  id: string;
  name: string;
  logo?: string | null;
  color?: string | null;
  lastMessage: string;
}

export const QUICK_CHATS = 5;

/** The conversations with messages, newest first, that the rail offers at a click. */
export function useQuickChats(): QuickChat[] {
  const { spaces } = useSpaceData();
  const { data } = useQuery<{ getPrivats: { id: string; name?: string | null; logo?: string | null; lastMessage?: string | null }[] | null }>(
    GET_PRIVATS,
    { context: { silentError: true } },
  );
  return useMemo(() => {
    const rows: QuickChat[] = [];
    for (const s of spaces) if (s.lastMessage) rows.push({ id: s.id, name: s.name ?? '', logo: s.logo, color: s.color, lastMessage: String(s.lastMessage) });
    for (const p of data?.getPrivats ?? []) if (p.lastMessage) rows.push({ id: p.id, name: p.name ?? '', logo: p.logo, lastMessage: String(p.lastMessage) });
    return rows.sort((a, b) => b.lastMessage.localeCompare(a.lastMessage)).slice(0, QUICK_CHATS);
  }, [data, spaces]);
}
