import {
  cacheKey,
  cacheOf,
  evictAndSweep,
  filterListVariants,
  idOf,
  inOneBroadcast,
  isDeletion,
  logHelperError,
  reconcileListVariants,
  refTo,
  writeCarriedFields,
  type CacheSource,
  type Rec,
} from './cache-access';
import { applyListedRecord, pointSingleField, storeWhenMissing } from './list-writes';

// Records kept in one flat list each: tags, conversations, users, calls, installations, teams,
// assistant messages.

/** A tag: fields written; never added to the tag list here (its creating operation does that). */
export function updateTagCache(source: CacheSource, tag: Rec | null | undefined): void {
  try {
    if (!tag?.id) return;
    applyListedRecord(cacheOf(source), tag, {
      typename: 'Tag',
      listField: 'getTags',
      placement: 'first',
      decide: () => undefined,
    });
  } catch (error) {
    logHelperError('tag', error);
  }
}

export function updatePrivatCache(source: CacheSource, privat: Rec | null | undefined): void {
  try {
    if (!privat?.id) {
      console.warn('updatePrivatCache called without privat.id', privat);
      return;
    }
    applyListedRecord(cacheOf(source), privat, { typename: 'Privat', listField: 'getPrivats', placement: 'first' });
  } catch (error) {
    logHelperError('privat', error);
  }
}

/**
 * A user: replaced in place, or put first in the team's user list. Lists asked for one space or
 * task hold only their members, so a user is never added to those here.
 */
export function updateUserCache(source: CacheSource, user: Rec | null | undefined): void {
  try {
    if (!user?.id) return;
    applyListedRecord(cacheOf(source), user, {
      typename: 'User',
      listField: 'getUsers',
      placement: 'first',
      decide: (args) => (Object.keys(args).length === 0 ? true : undefined),
    });
  } catch (error) {
    logHelperError('user', error);
  }
}

/** A call with its participant list present and empty, or with `finishedAt` set, is over. */
export function isCallOver(call: Rec): boolean {
  return (Array.isArray(call.users) && call.users.length === 0) || Boolean(call.finishedAt);
}

export function updateVideocallCache(source: CacheSource, call: Rec | null | undefined): void {
  try {
    if (!call?.id) return;
    const cache = cacheOf(source);
    if (isCallOver(call)) {
      filterListVariants(cache, 'getVideocalls', new Set([String(call.id)]), 'Videocall');
      evictAndSweep(cache, [cacheKey('Videocall', String(call.id))]);
      return;
    }
    applyListedRecord(cache, call, { typename: 'Videocall', listField: 'getVideocalls', placement: 'first' });
  } catch (error) {
    logHelperError('videocall', error);
  }
}

export function updateGithubInstallationCache(source: CacheSource, installation: Rec | null | undefined): void {
  try {
    if (!installation?.id) return;
    applyListedRecord(cacheOf(source), installation, {
      typename: 'GithubInstallation',
      listField: 'getGithubInstallations',
      placement: 'first',
    });
  } catch (error) {
    logHelperError('github installation', error);
  }
}

function lists(value: unknown, userId: string | null | undefined): boolean {
  return Boolean(userId) && Array.isArray(value) && value.some((u) => idOf(u) === userId);
}

/**
 * A team. The current user's membership is known when the record carries `users` or `invited`:
 * the team list keeps teams the user is a member of and drops the others; the current team
 * follows only a team the user is an active member of.
 */
export function updateTeamCache(
  source: CacheSource,
  team: Rec | null | undefined,
  currentUserId?: string | null,
  { mayBecomeCurrent = true }: { mayBecomeCurrent?: boolean } = {},
): void {
  try {
    if (!team) return;
    const cache = cacheOf(source);
    if (!team.id) {
      cache.modify({
        id: 'ROOT_QUERY',
        fields: {
          getTeams: (existing: unknown) => (Array.isArray(existing) && !existing.includes(team) ? [...existing, team] : existing),
        },
      });
      return;
    }
    const id = String(team.id);
    const known = Array.isArray(team.users) || Array.isArray(team.invited);
    const active = lists(team.users, currentUserId);
    const member = active || lists(team.invited, currentUserId);
    inOneBroadcast(cache, () => {
      const written = writeCarriedFields(cache, cacheKey('Team', id), team, { asReferences: true });
      const ref = refTo('Team', id);
      const ensureStored = storeWhenMissing(written, 'Team', team);
      reconcileListVariants(cache, 'getTeams', ref, id, 'last', () => (known ? member : undefined), ensureStored);
      if (known && active && mayBecomeCurrent) pointSingleField(cache, 'getTeam', ref, () => true, ensureStored);
    });
  } catch (error) {
    logHelperError('team', error);
  }
}

/** An assistant message goes first in its conversation's list; the conversation's `lastMessage` follows it. */
export function updateMessageAICache(source: CacheSource, message: Rec | null | undefined, conversationId: string | null | undefined): void {
  try {
    if (!message?.id || !conversationId) return;
    const cache = cacheOf(source);
    const id = String(message.id);
    if (isDeletion(message)) {
      filterListVariants(cache, 'getAiMessages', new Set([id]), 'MessageAI');
      evictAndSweep(cache, [cacheKey('MessageAI', id)]);
      return;
    }
    const written = writeCarriedFields(cache, cacheKey('MessageAI', id), message, { asReferences: true });
    reconcileListVariants(
      cache,
      'getAiMessages',
      refTo('MessageAI', id),
      id,
      'first',
      (args) => (args.aiconversation === conversationId ? true : undefined),
      storeWhenMissing(written, 'MessageAI', message),
    );
    if (typeof message.createdAt === 'string') {
      const createdAt = message.createdAt;
      cache.modify({ id: cacheKey('ConversationAi', conversationId), fields: { lastMessage: () => createdAt } });
    }
  } catch (error) {
    logHelperError('AI message', error);
  }
}
