import { gql } from '@apollo/client';
import { describe, expect, it } from 'vitest';
import { createCache } from './create-cache';

const TASKS = gql`
  query Tasks($project: ID, $stateProject: ID, $skip: Int, $first: Int) {
    getTasksNew(project: $project, stateProject: $stateProject, skip: $skip, first: $first) {
      id
      name
      deletedAt
    }
  }
`;
const WALLS = gql`
  query Walls($project: ID, $offset: Int, $limit: Int) {
    getWalls(project: $project, offset: $offset, limit: $limit) {
      id
      deletedAt
    }
  }
`;
const MESSAGES = gql`
  query Messages($privat: ID, $first: Int) {
    getMessages(privat: $privat, first: $first) {
      id
    }
  }
`;
const NOTIFICATIONS = gql`
  query Notifications($project: ID, $first: Int, $after: Int) {
    getNotifications(project: $project, first: $first, after: $after) {
      id
    }
  }
`;
const PROJECTS = gql`
  query Projects {
    getProjects {
      id
      deletedAt
    }
  }
`;

const task = (id: string, deletedAt: string | null = null) => ({ __typename: 'Task', id, name: `t${id}`, deletedAt });
const ids = (list: Array<{ id: string }> | undefined) => list?.map((x) => x.id);

describe('task list pages', () => {
  type Step = { skip?: number; project?: string; tasks: string[]; read: string[] };
  const table: Array<{ name: string; steps: Step[] }> = [
    {
      name: 'a later page appends only tasks not already listed',
      steps: [
        { skip: 0, tasks: ['1', '2'], read: ['1', '2'] },
        { skip: 10, tasks: ['2', '3'], read: ['1', '2', '3'] },
      ],
    },
    {
      name: 'a first page replaces the list',
      steps: [
        { skip: 0, tasks: ['1', '2'], read: ['1', '2'] },
        { skip: 10, tasks: ['3'], read: ['1', '2', '3'] },
        { skip: 0, tasks: ['4'], read: ['4'] },
      ],
    },
    {
      name: 'a request without paging arguments replaces the list',
      steps: [
        { skip: 0, tasks: ['1'], read: ['1'] },
        { tasks: ['5', '6'], read: ['5', '6'] },
      ],
    },
    {
      name: 'lists of different spaces stay apart',
      steps: [
        { skip: 0, project: 'a', tasks: ['1'], read: ['1'] },
        { skip: 0, project: 'b', tasks: ['2'], read: ['2'] },
        { skip: 10, project: 'a', tasks: ['3'], read: ['1', '3'] },
      ],
    },
  ];

  it.each(table)('$name', ({ steps }) => {
    const cache = createCache();
    for (const step of steps) {
      const variables = { project: step.project ?? 'p', ...(step.skip === undefined ? {} : { skip: step.skip, first: 10 }) };
      cache.writeQuery({ query: TASKS, variables, data: { getTasksNew: step.tasks.map((id) => task(id)) } });
      const read = cache.readQuery<{ getTasksNew: Array<{ id: string }> }>({ query: TASKS, variables: { project: variables.project } });
      expect(ids(read?.getTasksNew)).toEqual(step.read);
    }
  });

  it('keeps a soft-deleted task cached but never lists it', () => {
    const cache = createCache();
    cache.writeQuery({ query: TASKS, variables: { project: 'p', skip: 0 }, data: { getTasksNew: [task('1'), task('2', '2024-01-01T00:00:00.000Z')] } });
    const read = cache.readQuery<{ getTasksNew: Array<{ id: string }> }>({ query: TASKS, variables: { project: 'p' } });
    expect(ids(read?.getTasksNew)).toEqual(['1']);
    expect(cache.extract()['Task:2']).toBeDefined();
  });

  it('hides a listed task once another answer marks it deleted', () => {
    const cache = createCache();
    cache.writeQuery({ query: TASKS, variables: { project: 'p', skip: 0 }, data: { getTasksNew: [task('1'), task('2')] } });
    cache.writeQuery({ query: TASKS, variables: { project: 'q', skip: 0 }, data: { getTasksNew: [task('2', '2024-01-01T00:00:00.000Z')] } });
    const read = cache.readQuery<{ getTasksNew: Array<{ id: string }> }>({ query: TASKS, variables: { project: 'p' } });
    expect(ids(read?.getTasksNew)).toEqual(['1']);
  });
});

describe('other list policies', () => {
  it('pages documents by offset and hides deleted ones', () => {
    const cache = createCache();
    const wall = (id: string, deletedAt: string | null = null) => ({ __typename: 'Wall', id, deletedAt });
    cache.writeQuery({ query: WALLS, variables: { project: 'p', offset: 0, limit: 2 }, data: { getWalls: [wall('a'), wall('b')] } });
    cache.writeQuery({ query: WALLS, variables: { project: 'p', offset: 2, limit: 2 }, data: { getWalls: [wall('c'), wall('d', 'x')] } });
    const read = cache.readQuery<{ getWalls: Array<{ id: string }> }>({ query: WALLS, variables: { project: 'p' } });
    expect(ids(read?.getWalls)).toEqual(['a', 'b', 'c']);
  });

  it.each([
    ['messages', MESSAGES, 'getMessages', 'Message', { privat: 'x', first: 0 }, { privat: 'x', first: 20 }],
    ['notifications', NOTIFICATIONS, 'getNotifications', 'Notification', { first: 20 }, { first: 20, after: 20 }],
  ])('%s append the items not yet listed, whatever the paging', (_n, query, field, typename, first, second) => {
    const cache = createCache();
    const item = (id: string) => ({ __typename: typename, id });
    cache.writeQuery({ query, variables: first, data: { [field]: [item('a'), item('b')] } });
    cache.writeQuery({ query, variables: second, data: { [field]: [item('b'), item('c')] } });
    const read = cache.readQuery<Record<string, Array<{ id: string }>>>({ query, variables: first });
    expect(ids(read?.[field])).toEqual(['a', 'b', 'c']);
  });

  it('stores a deleted space but never shows it', () => {
    const cache = createCache();
    const space = (id: string, deletedAt: string | null = null) => ({ __typename: 'Project', id, deletedAt });
    cache.writeQuery({ query: PROJECTS, data: { getProjects: [space('a'), space('b', '2024-05-01T00:00:00.000Z')] } });
    const read = cache.readQuery<{ getProjects: Array<{ id: string }> }>({ query: PROJECTS });
    expect(ids(read?.getProjects)).toEqual(['a']);
    expect(cache.extract()['Project:b']).toBeDefined();
  });
});
