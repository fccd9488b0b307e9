import type { Rec } from 'src/utils/cache-utils/cache-access';
import { withoutReferences, type OptimisticOptions } from './context';
import { delDoc, delFile, ediDoc, ediFile, setDoc } from './doc-file-responses';
import { delTag, ediEvent, ediTag, setEvent, setTag } from './event-tag-responses';
import { initiateMeetingroom, joinVideocall, leaveVideocall } from './meeting-responses';
import { delMessage, delReaction, setMessage, setReaction } from './message-responses';
import { delProject, ediProject } from './space-responses';
import { delTask, duplicateTask, ediTask, followTask, setTask, unfollowTask } from './task-responses';
import {
  addUserTeam,
  configureWorkspace,
  ediUser,
  leaveTeam,
  removeUserTeam,
  setTeam,
  updateTeam,
} from './user-team-responses';

type Builder = (variables: Rec, options?: OptimisticOptions) => Record<string, Rec>;

function clean<B extends Builder>(build: B): B {
  return ((variables: Rec, options?: OptimisticOptions) => withoutReferences(build(variables, options))) as B;
}

/**
 * One builder per operation: given the operation's variables (and, for edits, the cached record
 * or the cache to find it in), the complete optimistic result keyed by the operation's result
 * field, to pass as `optimisticResponse`.
 */
export const optimisticResponses = {
  setTask: clean(setTask),
  ediTask: clean(ediTask),
  duplicateTask: clean(duplicateTask),
  delTask: clean(delTask),
  followTask: clean(followTask),
  unfollowTask: clean(unfollowTask),
  ediProject: clean(ediProject),
  delProject: clean(delProject),
  setDoc: clean(setDoc),
  ediDoc: clean(ediDoc),
  delDoc: clean(delDoc),
  ediFile: clean(ediFile),
  delFile: clean(delFile),
  setEvent: clean(setEvent),
  ediEvent: clean(ediEvent),
  setTag: clean(setTag),
  ediTag: clean(ediTag),
  delTag: clean(delTag),
  setMessage: clean(setMessage),
  delMessage: clean(delMessage),
  setReaction: clean(setReaction),
  delReaction: clean(delReaction),
  joinVideocall: clean(joinVideocall),
  leaveVideocall: clean(leaveVideocall),
  initiateMeetingroom: clean(initiateMeetingroom),
  ediUser: clean(ediUser),
  setTeam: clean(setTeam),
  updateTeam: clean(updateTeam),
  leaveTeam: clean(leaveTeam),
  addUserTeam: clean(addUserTeam),
  removeUserTeam: clean(removeUserTeam),
  configureWorkspace: clean(configureWorkspace),
} as const;

export type OptimisticBuilderName = keyof typeof optimisticResponses;
