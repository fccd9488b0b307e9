import { gql } from '@apollo/client';
import { GET_PROJECTS, MESSAGE_SELECTION } from 'src/js/queries';
import { sound } from 'src/js/sounds';
import { idOf, isDeletion, readStoredRecord, type AnyCache, type Rec } from 'src/utils/cache-utils/cache-access';
import {
  updateDocCache,
  updateEventCache,
  updateFileCache,
  updateFolderCache,
  updateGithubInstallationCache,
  updateMessageCache,
  updatePrivatCache,
  updateReactionCache,
  updateSpaceCache,
  updateTaskCache,
  updateTeamCache,
  updateUserCache,
} from 'src/utils/cache-utils/update-utils';
import { teamOverviewAddress } from 'src/utils/helpers/team-address';
import { sortProjects } from 'src/utils/sorting/sort-projects';
import { categoryFromPath, spaceIdFromPath } from 'src/utils/startup/route-kinds';
import { announceMessage } from './use-subscriptions-announce';
import { scheduleUnreadRecount } from './use-subscriptions-recount';

/** What the handlers read and do besides the cache; the hook supplies the live values. */
export interface SubscriptionEnv {
  currentUserId: () => string | undefined;
  /** The id in the `user` session cookie. */
  cookieUserId: () => string | undefined;
  currentTeamId: () => string | undefined;
  currentPath: () => string;
  navigate: (path: string) => void;
  openChat: (chatId: string) => void;
}

/** Effects that leave the page; replaceable in tests. */
export const pageEffects = {
  loadPage(address: string): void {
    window.location.assign(address);
  },
};

export interface LiveClient {
  cache: AnyCache;
}

const SYSTEM_TYPES = new Set(['Activity', 'videoactivity']);
const MESSAGE_FIELDS = gql(`fragment QvLiveMessage on Message { ${MESSAGE_SELECTION} }`);

function lists(value: unknown, id: string | undefined): boolean {
  return Boolean(id) && Array.isArray(value) && value.some((item) => idOf(item) === id);
}

/**
 * A delivered message. Only a message the cache has not seen before counts: an edit, a second
 * delivery or the echo of one's own message updates the lists but raises no unread count, moves
 * no chat's last message and is not announced again.
 */
export function handleMessage(client: LiveClient, message: Rec, env: SubscriptionEnv): void {
  if (!message.author) return;
  const { cache } = client;
  const id = message.id ? String(message.id) : undefined;
  const deletion = isDeletion(message);
  const key = id ? `Message:${id}` : undefined;
  const isNew = Boolean(key) && !deletion && readStoredRecord(cache, key!) === null;
  if (key && !deletion) cache.writeFragment({ id: key, fragment: MESSAGE_FIELDS, data: message });
  const me = env.currentUserId();
  updateMessageCache(cache, message, null, me, { isNew });
  if (deletion || !isNew || SYSTEM_TYPES.has(message.type)) return;
  if (me && idOf(message.author) === me) return;
  // At once: background windows throttle animation frames.
  sound('message');
  announceMessage(cache, message, env.openChat);
  scheduleUnreadRecount();
}

export function handlePrivat(client: LiveClient, privat: Rec): void {
  if (!privat.id || !privat.name) {
    console.warn('[SUB_PRIVAT] Received malformed data, skipping cache update:', privat);
    return;
  }
  updatePrivatCache(client.cache, privat);
  scheduleUnreadRecount();
}

function cachedSpaces(cache: AnyCache): Rec[] {
  try {
    return cache.readQuery<{ getProjects: Rec[] | null }>({ query: GET_PROJECTS })?.getProjects ?? [];
  } catch {
    return [];
  }
}

/** A space; a user who lost the space on screen is moved to the first of their other spaces. */
export function handleProject(client: LiveClient, space: Rec, env: SubscriptionEnv): void {
  updateSpaceCache(client.cache, space);
  const path = env.currentPath();
  const me = env.cookieUserId();
  if (space.id && me && spaceIdFromPath(path) === space.id) {
    const lost = isDeletion(space) || (Array.isArray(space.users) && !lists(space.users, me));
    if (lost) {
      const others = sortProjects(cachedSpaces(client.cache).filter((s) => s.id !== space.id && lists(s.users, me)));
      const category = categoryFromPath(path);
      const suffix = category ? `/${category}` : '';
      env.navigate(others[0] ? `/${others[0].id}${suffix}` : `/overview${suffix}`);
    }
  }
  scheduleUnreadRecount();
}

export function handleTask(client: LiveClient, task: Rec): void {
  updateTaskCache(client.cache, task);
  scheduleUnreadRecount();
}

/** A team the user belongs to (or was invited to) changed. */
export function handleTeam(client: LiveClient, team: Rec, env: SubscriptionEnv): void {
  // Read before the update. Another team listing the user stays another team: the one on
  // screen is the session's until the user switches.
  const currentTeamId = env.currentTeamId();
  const me = env.currentUserId();
  updateTeamCache(client.cache, team, me, { mayBecomeCurrent: !currentTeamId || team.id === currentTeamId });
  // Changes to other teams only update the cache: a page load would lose what is being typed.
  // Only losing the team on screen moves the user, to wherever their session goes next.
  if (!team.id || team.id !== currentTeamId) return;
  const lost = isDeletion(team) || (Array.isArray(team.users) && !lists(team.users, me));
  if (lost) pageEffects.loadPage(teamOverviewAddress({ url: null }));
}

export const handleFile = (client: LiveClient, file: Rec) => updateFileCache(client.cache, file);
export const handleFolder = (client: LiveClient, folder: Rec) => updateFolderCache(client.cache, folder);
export const handleDoc = (client: LiveClient, doc: Rec) => updateDocCache(client.cache, doc);
export const handleEvent = (client: LiveClient, event: Rec) => updateEventCache(client.cache, event);
export const handleUser = (client: LiveClient, user: Rec) => updateUserCache(client.cache, user);
export const handleReaction = (client: LiveClient, reaction: Rec) => updateReactionCache(client.cache, reaction);
export const handleGithubInstallation = (client: LiveClient, installation: Rec) =>
  updateGithubInstallationCache(client.cache, installation);
