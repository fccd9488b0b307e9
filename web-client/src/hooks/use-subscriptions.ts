import { getApolloContext, gql, type ApolloClient, type DocumentNode } from '@apollo/client';
import { Kind, type FieldNode, type OperationDefinitionNode } from 'graphql';
import { useContext, useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { matchPath, useLocation, useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import {
  SUB_DOC,
  SUB_EVENT,
  SUB_FILE,
  SUB_FOLDER,
  SUB_GITHUB_INSTALLATION,
  SUB_MESSAGE,
  SUB_PRIVAT,
  SUB_PROJECT,
  SUB_REACTION,
  SUB_TASK,
  SUB_TEAM,
  SUB_USER,
} from 'src/js/queries';
import { isDeletion, type Rec } from 'src/utils/cache-utils/cache-access';
import { getCookie } from 'src/utils/helpers/get-cookie';
import { setNotificationFavicon } from 'src/utils/helpers/notification-favicon';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import {
  handleDoc,
  handleEvent,
  handleFile,
  handleFolder,
  handleGithubInstallation,
  handleMessage,
  handlePrivat,
  handleProject,
  handleReaction,
  handleTask,
  handleTeam,
  handleUser,
  type LiveClient,
  type SubscriptionEnv,
} from './use-subscriptions-handlers';
import {
  cancelUnreadRecount,
  FIRST_UNREAD_COUNT_DELAY_MS,
  recountUnreadNow,
  setRecountTarget,
} from './use-subscriptions-recount';

type Client = ApolloClient<unknown>;

const CURRENT_USER_ID = gql`
  query QvCurrentUserId {
    getUser { id }
  }
`;
const CURRENT_TEAM_ID = gql`
  query QvCurrentTeamId {
    getTeam { id }
  }
`;

function useClient(): Client | undefined {
  // Without a client (a frame rendered on its own) nothing is opened.
  return useContext(getApolloContext()).client as Client | undefined;
}

function readId(client: Client | undefined, query: DocumentNode, field: string): string | undefined {
  if (!client) return undefined;
  try {
    const id = client.cache.readQuery<Record<string, { id?: string } | null>>({ query })?.[field]?.id;
    return id ?? undefined;
  } catch {
    return undefined;
  }
}

/** An id read from the cache only, followed as the cache changes. */
function useCachedId(client: Client | undefined, query: DocumentNode, field: string): string | undefined {
  const subscribe = useMemo(
    () => (onChange: () => void) =>
      client ? client.cache.watch({ query, optimistic: true, returnPartialData: true, callback: onChange }) : () => undefined,
    [client, query],
  );
  return useSyncExternalStore(subscribe, () => readId(client, query, field));
}

/** The chats on screen: the chat route's chat, else the chat in the side panel. */
export function activeChatIds(path: string): string[] {
  if (path === '/chats' || path.startsWith('/chats/')) {
    const chatid = matchPath('/chats/:chatid', path)?.params.chatid;
    return chatid ? [chatid] : [];
  }
  const side = useDashboardStore.getState().chatId;
  return side ? [side] : [];
}

/** Live readings for the handlers: always the current route, user and team, never stale copies. */
function useSubscriptionEnv(client: Client | undefined): SubscriptionEnv {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const live = useRef({ pathname, navigate });
  useEffect(() => {
    live.current = { pathname, navigate };
  }, [pathname, navigate]);
  return useMemo<SubscriptionEnv>(
    () => ({
      currentUserId: () => readId(client, CURRENT_USER_ID, 'getUser') ?? cookieUser()?.id,
      cookieUserId: () => cookieUser()?.id,
      currentTeamId: () => readId(client, CURRENT_TEAM_ID, 'getTeam'),
      currentPath: () => live.current.pathname,
      navigate: (path) => live.current.navigate(path),
      openChat: (chatId) => useDashboardStore.getState().setChat(chatId),
    }),
    [client],
  );
}

interface OpenOptions {
  skip: boolean;
  variables?: Rec;
  /** The handler stores the record itself (it must first see whether the cache had it). */
  handlerWrites?: boolean;
}

type Handler = (client: LiveClient, record: Rec, env: SubscriptionEnv) => void;

/** Opens one subscription for as long as the caller is mounted and the condition holds. */
function useLiveRecords(query: DocumentNode, field: string, options: OpenOptions, handle: Handler): void {
  const client = useClient();
  const env = useSubscriptionEnv(client);
  const handler = useRef(handle);
  useEffect(() => {
    handler.current = handle;
  });
  const variablesKey = JSON.stringify(options.variables ?? {});
  const { skip, handlerWrites = false } = options;
  useEffect(() => {
    if (!client || skip) return undefined;
    const variables = JSON.parse(variablesKey) as Rec;
    // Stored here rather than by the transport, together with the list updates, so that views
    // are told once per delivery.
    const subscription = client.subscribe({ query, variables, fetchPolicy: 'no-cache' }).subscribe({
      next(result) {
        const record = (result.data as Record<string, Rec | null> | null | undefined)?.[field];
        if (!record) return;
        try {
          client.cache.batch({
            update: () => {
              if (!handlerWrites) storeDelivered(client.cache, query, field, record);
              handler.current(client, record, env);
            },
          });
        } catch (error) {
          console.error(`Error handling ${field}:`, error);
        }
      },
      error(error) {
        console.warn(`Live updates of ${field} stopped:`, error);
      },
    });
    return () => subscription.unsubscribe();
  }, [client, env, field, query, skip, handlerWrites, variablesKey]);
}

const deliveredFragments = new Map<string, DocumentNode>();

/** The delivered record's own selection, as a fragment on its type. */
function deliveredFragment(query: DocumentNode, field: string, typename: string): DocumentNode | undefined {
  const key = `${field}:${typename}`;
  const known = deliveredFragments.get(key);
  if (known) return known;
  const operation = query.definitions.find((d): d is OperationDefinitionNode => d.kind === Kind.OPERATION_DEFINITION);
  const root = operation?.selectionSet.selections.find((s): s is FieldNode => s.kind === Kind.FIELD && s.name.value === field);
  if (!root?.selectionSet) return undefined;
  const fragment: DocumentNode = {
    kind: Kind.DOCUMENT,
    definitions: [
      {
        kind: Kind.FRAGMENT_DEFINITION,
        name: { kind: Kind.NAME, value: `QvLive_${field}_${typename}` },
        typeCondition: { kind: Kind.NAMED_TYPE, name: { kind: Kind.NAME, value: typename } },
        selectionSet: root.selectionSet,
      },
    ],
  };
  deliveredFragments.set(key, fragment);
  return fragment;
}

function storeDelivered(cache: Client['cache'], query: DocumentNode, field: string, record: Rec): void {
  if (isDeletion(record) || !record.id || typeof record.__typename !== 'string') return;
  const fragment = deliveredFragment(query, field, record.__typename);
  const id = cache.identify(record);
  if (fragment && id) cache.writeFragment({ id, fragment, data: record });
}

const signedIn = () => getCookie('user') !== null;

function useTeamId(): string | undefined {
  return useCachedId(useClient(), CURRENT_TEAM_ID, 'getTeam');
}

// The message handler must see whether the message was cached before the delivery.
export const useMessageSubscription = () =>
  useLiveRecords(SUB_MESSAGE, 'subMessage', { skip: !signedIn(), handlerWrites: true }, handleMessage);
export const usePrivatSubscription = () => useLiveRecords(SUB_PRIVAT, 'subPrivat', { skip: false }, handlePrivat);
export const useProjectSubscription = () => useLiveRecords(SUB_PROJECT, 'subProject', { skip: false }, handleProject);

export function useTaskSubscription(): void {
  const team = useTeamId();
  useLiveRecords(SUB_TASK, 'subTask', { skip: !team, variables: { team } }, handleTask);
}

export function useFileSubscription(): void {
  const team = useTeamId();
  useLiveRecords(SUB_FILE, 'subFile', { skip: !team, variables: { team } }, handleFile);
}

export function useFolderSubscription(): void {
  const team = useTeamId();
  useLiveRecords(SUB_FOLDER, 'subFolder', { skip: !team, variables: { team } }, handleFolder);
}

export function useDocSubscription(): void {
  const team = useTeamId();
  useLiveRecords(SUB_DOC, 'subDoc', { skip: !team, variables: { team } }, handleDoc);
}

export const useEventSubscription = () => useLiveRecords(SUB_EVENT, 'subEvent', { skip: !signedIn() }, handleEvent);

export function useTeamSubscription(): void {
  const user = useCachedId(useClient(), CURRENT_USER_ID, 'getUser');
  useLiveRecords(SUB_TEAM, 'subTeam', { skip: !user, variables: { user } }, handleTeam);
}

export function useUserSubscription(): void {
  const team = useTeamId();
  useLiveRecords(SUB_USER, 'subUser', { skip: !team, variables: { team } }, handleUser);
}

export const useReactionSubscription = () =>
  useLiveRecords(SUB_REACTION, 'subReaction', { skip: !signedIn() }, handleReaction);
export const useGithubInstallationSubscription = () =>
  useLiveRecords(SUB_GITHUB_INSTALLATION, 'subGithubInstallation', { skip: !signedIn() }, handleGithubInstallation);

/**
 * The workspace-wide live updates, for as long as the dashboard frame is mounted: twelve
 * subscriptions folded into the cache, message announcements, and the unread total (recounted
 * 300 ms after the last of a burst, and first 2000 ms after mounting).
 */
export function useSubscriptions(): void {
  const client = useClient();
  const { pathname } = useLocation();
  const path = useRef(pathname);
  useEffect(() => {
    path.current = pathname;
  }, [pathname]);

  useEffect(() => {
    if (!client) return undefined;
    setRecountTarget({ client, activeChatIds: () => activeChatIds(path.current), publish: setNotificationFavicon });
    const first = setTimeout(recountUnreadNow, FIRST_UNREAD_COUNT_DELAY_MS);
    return () => {
      clearTimeout(first);
      cancelUnreadRecount();
      setRecountTarget(null);
    };
  }, [client]);

  useMessageSubscription();
  usePrivatSubscription();
  useProjectSubscription();
  useTaskSubscription();
  useFileSubscription();
  useFolderSubscription();
  useDocSubscription();
  useEventSubscription();
  useTeamSubscription();
  useUserSubscription();
  useReactionSubscription();
  useGithubInstallationSubscription();
}
