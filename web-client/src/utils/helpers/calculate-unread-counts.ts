import { gql, type ApolloCache, type DocumentNode } from '@apollo/client';
import { cacheOf, type CacheSource } from 'src/utils/cache-utils/cache-access';

// The five cached lists the total is read from, asked for only what the count needs. They read
// the same cached lists the views fill (`getNotifications` with `first` 20 is the feed's first page).
const PRIVATS = gql`
  query QvUnreadPrivats {
    getPrivats { id unread }
  }
`;
const SPACES = gql`
  query QvUnreadSpaces {
    getProjects { id unread isPersonal }
  }
`;
const TASK_CHATS = gql`
  query QvUnreadTaskChats {
    getTasksNew(onlyChat: true) { id unread }
  }
`;
const MEETING_ROOMS = gql`
  query QvUnreadMeetingRooms {
    getMeetingrooms { id unread }
  }
`;
const NOTIFICATIONS = gql`
  query QvUnreadNotifications {
    getNotifications(first: 20) { id read }
  }
`;

type Row = { id: string; unread?: number | null; isPersonal?: boolean | null; read?: boolean | null };

function readList(cache: ApolloCache<unknown>, query: DocumentNode, field: string): Row[] | null {
  try {
    // Counted as shown: a chat marked read a moment ago counts nothing while the server confirms.
    const data = cache.readQuery<Record<string, Row[] | null>>({ query }, true);
    return data?.[field] ?? null;
  } catch {
    return null;
  }
}

function unreadOf(rows: Row[] | null, skip: ReadonlySet<string>, keep: (row: Row) => boolean = () => true): number {
  if (!rows) return 0;
  let total = 0;
  for (const row of rows) {
    if (!row || skip.has(row.id) || !keep(row)) continue;
    const unread = row.unread;
    if (typeof unread === 'number' && Number.isFinite(unread) && unread > 0) total += unread;
  }
  return total;
}

/**
 * The unread total from the cache only: unread messages of conversations, spaces other than the
 * personal one, task chats and meeting rooms, leaving out the chats the user has open, plus the
 * unread notifications of the feed's first page. A list not cached (yet, or because it failed to
 * load) counts nothing; the others still count. With none of them cached the total is unknown
 * (null), not 0: a 0 would clear the title, icon and badge while messages may be waiting.
 */
export function calculateUnreadCounts(source: CacheSource, activeChatId?: string | readonly string[] | null): number | null {
  const cache = cacheOf(source);
  const active = new Set(
    (Array.isArray(activeChatId) ? activeChatId : [activeChatId]).filter((id): id is string => typeof id === 'string' && id !== ''),
  );
  const privats = readList(cache, PRIVATS, 'getPrivats');
  const spaces = readList(cache, SPACES, 'getProjects');
  const taskChats = readList(cache, TASK_CHATS, 'getTasksNew');
  const rooms = readList(cache, MEETING_ROOMS, 'getMeetingrooms');
  const notifications = readList(cache, NOTIFICATIONS, 'getNotifications');
  const lists = [privats, spaces, taskChats, rooms, notifications];
  if (lists.every((list) => list === null)) {
    console.debug('Cache not ready for unread count calculation');
    return null;
  }
  if (lists.some((list) => list === null)) console.debug('Unread count without some lists that are not cached');
  return (
    unreadOf(privats, active) +
    unreadOf(spaces, active, (space) => !space.isPersonal) +
    unreadOf(taskChats, active) +
    unreadOf(rooms, active) +
    (notifications ?? []).filter((n) => n && n.read === false).length
  );
}
