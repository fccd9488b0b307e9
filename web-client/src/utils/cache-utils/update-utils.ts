/**
 * Update helpers: each folds one changed record (an operation's answer, a subscription's
 * delivery or an optimistic record) into the record itself and every cached list where it
 * belongs. They take the client or its cache, never throw (errors are logged with the record
 * kind) and return nothing.
 */
export { updateTaskCache, updateTemplateCache } from './update-task';
export { updateEventCache } from './update-event';
export { updateSpaceCache, updateFileCache, updateDocCache, updateFolderCache } from './update-placed';
export {
  updateTagCache,
  updatePrivatCache,
  updateUserCache,
  updateVideocallCache,
  updateGithubInstallationCache,
  updateTeamCache,
  updateMessageAICache,
  isCallOver,
} from './update-records';
export {
  updateMessageCache,
  updateLastViewedCache,
  messageChat,
  type ChatKey,
  type MessageScope,
  type MessageUpdateOptions,
} from './update-message';
export { updateReactionCache } from './update-reaction';
export type { CacheSource } from './cache-access';
