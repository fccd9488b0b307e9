import { afterEach, describe, expect, it, vi } from 'vitest';
import { Kind, type DocumentNode } from 'graphql';
import {
  ADD_USER_TEAM,
  CONFIGURE_WORKSPACE,
  DEL_FILE,
  DEL_MESSAGE,
  DEL_PROJECT,
  DEL_REACTION,
  DEL_TAG,
  DEL_TASK,
  DEL_WORKSPACE,
  DUPLICATE_TASK,
  EDI_EVENT,
  EDI_FILE,
  EDI_PROJECT,
  EDI_TAG,
  EDI_TASK,
  EDI_USER,
  FOLLOW_TASK,
  GET_STATES_PROJECT,
  GET_TASKS,
  INITIATE_MEETINGROOM,
  JOIN_VIDEOCALL,
  LEAVE_TEAM,
  LEAVE_VIDEOCALL,
  REMOVE_USER_TEAM,
  SET_EVENT,
  SET_MESSAGE,
  SET_REACTION,
  SET_TAG,
  SET_TASK,
  SET_TEAM,
  SET_WORKSPACE,
  UNFOLLOW_TASK,
  UPDATE_TEAM,
  UPDATE_WALL,
} from 'src/js/queries';
import type { Rec } from 'src/utils/cache-utils/cache-access';
import { newCache, task, wall, write } from 'src/utils/cache-utils/test-fixtures';
import { optimisticResponses, type OptimisticBuilderName } from './index';
import type { OptimisticOptions } from './context';

afterEach(() => vi.restoreAllMocks());

const now = new Date('2024-04-01T12:00:00.000Z');
const me = { __typename: 'User', id: 'u1', firstname: 'Ann', lastname: 'Lee', profileImg: 'a.png' };

/** The same selection read as a query, so the result can be written and read back at the root. */
function asQuery(doc: DocumentNode): DocumentNode {
  return {
    ...doc,
    definitions: doc.definitions.map((d) => (d.kind === Kind.OPERATION_DEFINITION ? { ...d, operation: 'query' } : d)),
  } as DocumentNode;
}

type Case = [OptimisticBuilderName, DocumentNode, Rec, OptimisticOptions?];
const cases: Case[] = [
  ['setTask', SET_TASK, { id: 'c1', name: 'Write', project: 'p1', stateProject: 's1', users: ['u1'], parentTask: 't0' }],
  ['setTask', SET_TASK, { name: 'Minimal' }],
  ['ediTask', EDI_TASK, { id: 't1', name: 'Renamed', deadline: null }],
  ['ediTask', EDI_TASK, { id: 't1', stateProject: 's2', users: ['u2'] }, { cached: null }],
  ['duplicateTask', DUPLICATE_TASK, { id: 'c2', task: 't1' }],
  ['delTask', DEL_TASK, { task: 't1' }],
  ['followTask', FOLLOW_TASK, { task: 't1' }, { followers: [me] }],
  ['unfollowTask', UNFOLLOW_TASK, { task: 't1' }, { followers: [] }],
  ['ediProject', EDI_PROJECT, { id: 'p1', name: 'Renamed', users: ['u1', 'u2'] }],
  ['delProject', DEL_PROJECT, { project: 'p1' }],
  ['setDoc', SET_WORKSPACE, { id: 'c3', title: 'Notes', project: 'p1' }],
  ['ediDoc', UPDATE_WALL, { ...wall('w1'), wall: 'w1', title: 'New title' }],
  ['delDoc', DEL_WORKSPACE, { wall: 'w1' }],
  ['ediFile', EDI_FILE, { file: 'f1', name: 'new.png', folder: 'd1' }],
  ['delFile', DEL_FILE, { file: 'f1' }],
  ['setEvent', SET_EVENT, { id: 'c4', title: 'Standup', description: '', startDate: '2024-04-02T09:00:00.000Z', endDate: '2024-04-02T09:15:00.000Z', type: 'Meeting', recurring: '', invited: ['u2'], meeting: 'm1' }],
  ['ediEvent', EDI_EVENT, { id: 'e1', title: 'Moved', meeting: null }],
  ['setTag', SET_TAG, { name: 'Bug', project: 'p1' }],
  ['ediTag', EDI_TAG, { id: 'g1', name: 'Feature', tasks: ['t1'] }],
  ['delTag', DEL_TAG, { id: 'g1' }],
  ['setMessage', SET_MESSAGE, { body: 'hi', task: 't1', entities: [{ type: 'user', idMention: 'u2', start: 0, end: 3, label: 'Bo' }], parentId: 'm0' }],
  ['setMessage', SET_MESSAGE, { id: 'c5', body: 'file', privat: 'c1', type: 'file', file: 'f1' }],
  ['delMessage', DEL_MESSAGE, { id: 'm1' }],
  ['setReaction', SET_REACTION, { messageId: 'm1', emoji: '👍' }],
  ['delReaction', DEL_REACTION, { id: 'r1' }],
  ['joinVideocall', JOIN_VIDEOCALL, { project: 'p1' }],
  ['leaveVideocall', LEAVE_VIDEOCALL, { videocall: 'v1' }],
  ['initiateMeetingroom', INITIATE_MEETINGROOM, { id: 'c6', project: 'p1' }],
  ['ediUser', EDI_USER, { id: 'u1', theme: 'dark' }],
  ['setTeam', SET_TEAM, { name: 'Acme' }],
  ['updateTeam', UPDATE_TEAM, { team: 't1', name: 'Acme 2', reportsAi: true }],
  ['leaveTeam', LEAVE_TEAM, { team: 't1' }],
  ['addUserTeam', ADD_USER_TEAM, { email: 'x@y.z' }, { users: [me] }],
  ['removeUserTeam', REMOVE_USER_TEAM, { user: 'u2', team: 't1' }],
  ['configureWorkspace', CONFIGURE_WORKSPACE, { team: 't1', onboarding: { role: 'dev', workType: ['code'] } }],
];

describe('optimisticResponses', () => {
  it.each(cases)('%s reads back through its selection without missing fields', (name, doc, variables, extra) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const result = optimisticResponses[name](variables, { now, currentUser: me, ...extra });
    const cache = newCache();
    const query = asQuery(doc);
    cache.writeQuery({ query, variables, data: result });
    const diff = cache.diff<Rec>({ query, variables, returnPartialData: true, optimistic: false });
    expect(diff.missing?.map((m) => m.message) ?? []).toEqual([]);
    expect(diff.complete).toBe(true);
    expect(error).not.toHaveBeenCalled();
  });

  it('covers every builder', () => {
    expect(new Set(cases.map(([name]) => name))).toEqual(new Set(Object.keys(optimisticResponses)));
  });
});

describe('task builders', () => {
  function seeded() {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1', { name: 'Parent task', deadline: '2024-05-01T00:00:00.000Z', users: ['u1'] })], {
      project: 'p1',
    });
    cache.writeQuery({
      query: GET_STATES_PROJECT,
      variables: { project: 'p1' },
      data: {
        getStatesProject: [{ __typename: 'StateProject', id: 's2', value: 'Doing', position: 2, icon: 111 }],
      },
    });
    return cache;
  }

  it('builds a new task with the stated defaults and the cached names of what it points at', () => {
    const cache = seeded();
    const { setTask } = optimisticResponses.setTask(
      { id: 'c1', name: 'Write it', priority: 0, stateProject: 's2', parentTask: 't1', project: 'p1' },
      { cache, now },
    );
    expect(setTask).toMatchObject({
      id: 'c1',
      idCode: 'N',
      letter: 'Wr',
      color: '#D5E1E4',
      priority: 0,
      positionSection: 0,
      unread: 0,
      createdAt: now.toISOString(),
      stateProject: { id: 's2', icon: 111, value: 'Doing' },
      parentTask: { id: 't1', name: 'Parent task' },
      project: { __typename: 'Project', id: 'p1' },
      length: { minutes: 0, hours: 0, days: 0, weeks: 0 },
    });
    expect(optimisticResponses.setTask({}, { now }).setTask.id).toBe(`temp-task-${now.getTime()}`);
  });

  it('edits a task: variables first (null clears), then the cached task', () => {
    const cache = seeded();
    const { ediTask } = optimisticResponses.ediTask({ id: 't1', deadline: null, length: { hours: 2 } }, { cache, now });
    expect(ediTask.deadline).toBeNull();
    expect(ediTask.name).toBe('Parent task');
    expect(ediTask.users).toEqual([expect.objectContaining({ id: 'u1' })]);
    expect(ediTask.length).toMatchObject({ minutes: 0, hours: 2, days: 0, weeks: 0 });
    expect(ediTask.lastMessage).toBe('1970-01-01T00:00:00.000Z');
    expect(ediTask.updatedAt).toBe(now.toISOString());
    expect(optimisticResponses.ediTask({ id: 't1', newproject: 'p9', project: 'p1' }, { cache, now }).ediTask.project).toEqual({
      __typename: 'Project',
      id: 'p9',
    });
  });

  it('places a copy right after its source', () => {
    const cache = seeded();
    const { duplicateTask } = optimisticResponses.duplicateTask({ id: 'c9', task: 't1' }, { cache, now });
    expect(duplicateTask).toMatchObject({ id: 'c9', name: 'Parent task', positionSection: 1.00001, messages: [], files: [], unread: 0 });
  });
});

describe('message and meeting builders', () => {
  it('keeps a task’s cached name on a message sent to it and gives each mention a fresh id', () => {
    const cache = newCache();
    write(cache, GET_TASKS, 'getTasksNew', [task('t1', { name: 'Launch' })], { project: 'p1' });
    const entities = [{ type: 'user', idMention: 'u2', start: 0, end: 3, label: 'Bo' }];
    const first = optimisticResponses.setMessage({ body: 'x', task: 't1', entities }, { cache, now, currentUser: me }).setMessage;
    const second = optimisticResponses.setMessage({ body: 'x', task: 't1', entities }, { cache, now, currentUser: me }).setMessage;
    expect(first).toMatchObject({ id: `temp-${now.getTime()}`, type: 'text', deleted: false, author: { id: 'u1' } });
    expect(first.task).toEqual({ __typename: 'Task', id: 't1', logo: null, name: 'Launch', color: '#D5E1E4' });
    expect(first.entities[0].id).not.toBe(second.entities[0].id);
    expect(optimisticResponses.setMessage({ task: 't9' }, { cache, now }).setMessage.task).toEqual({
      __typename: 'Task',
      id: 't9',
      logo: null,
      name: '',
      color: '',
    });
  });

  it('takes the current user out of a call being left', () => {
    const { leaveVideocall } = optimisticResponses.leaveVideocall(
      { videocall: 'v1' },
      { currentUser: me, cached: { id: 'v1', users: [{ id: 'u1' }, { id: 'u2' }] } },
    );
    expect(leaveVideocall.users).toEqual([{ __typename: 'User', id: 'u2' }]);
  });

  it('names a new meeting room after its author', () => {
    expect(optimisticResponses.initiateMeetingroom({ id: 'm1', project: 'p1' }, { currentUser: me }).initiateMeetingroom.name).toBe(
      'Meeting with Ann',
    );
  });

  it('leaves an absent emoji absent and clears a null one when editing a document', () => {
    const kept = optimisticResponses.ediDoc({ id: 'w1', title: 't' }).updateWall;
    expect('emoji' in kept).toBe(false);
    expect(optimisticResponses.ediDoc({ id: 'w1', emoji: null }).updateWall.emoji).toBeNull();
  });

  it('gives a new team the placeholder address and logo', () => {
    const { setTeam } = optimisticResponses.setTeam({ name: 'Acme' }, { now });
    expect(setTeam).toMatchObject({ id: `temp-team-${now.getTime()}`, url: 'app', storage: 0, createdAt: now.toISOString() });
    expect(typeof setTeam.logo).toBe('string');
  });
});
