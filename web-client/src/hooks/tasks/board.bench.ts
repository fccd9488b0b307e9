import { bench, describe } from 'vitest';
import { GET_TASKS } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { createCache } from 'src/utils/apollo/create-cache';
import { updateTaskCache } from 'src/utils/cache-utils/update-task';
import { planCardDrop } from './card-drop';
import { columnTasks } from './column-filter';

const STATES = ['s1', 's2', 's3', 's4'];
function task(i: number): Task {
  const state = STATES[i % STATES.length];
  return {
    __typename: 'Task', id: `t${i}`, idCode: String(i), name: `Task ${i}`, color: '#fff', positionSection: i, positionDuedate: i, positionAsignee: i, userPosition: 0,
    updatedAt: '2026-01-01T00:00:00.000Z', deadline: null, parentTask: null, sprint: null, tags: [], priority: i % 4 === 0 ? null : ((i % 4) as 1 | 2 | 3),
    stateProject: { __typename: 'StateProject', id: state, icon: 1, value: state }, files: [], users: [{ __typename: 'User', id: 'u1' }], followers: [],
    project: { __typename: 'Project', id: 'p1' }, completedAt: null, recurrentFrequency: null, recurrentAmount: null, createdAt: '2026-01-01T00:00:00.000Z',
    unread: 0, isTemplate: false, deletedAt: null,
  };
}
const tasks = Array.from({ length: 5000 }, (_, i) => task(i));
const byState = STATES.map((s) => tasks.filter((t) => t.stateProject?.id === s));

const cache = createCache();
STATES.forEach((s, i) => cache.writeQuery({ query: GET_TASKS, variables: { project: 'p1', stateProject: s }, data: { getTasksNew: byState[i] } }));
let flip = 0;

describe('board of 5,000 tasks in 4 columns', () => {
  bench('derive every column (filter and sort)', () => {
    for (const column of byState) columnTasks(column, { stateProject: column[0].stateProject!.id }, { order: 'default', completed: 'week' });
  });
  bench('drag a card to another column: plan and fold into the cache', () => {
    flip += 1;
    const from = flip % 2 ? 's1' : 's2';
    const to = flip % 2 ? 's2' : 's1';
    const moved = { ...tasks[4], stateProject: { __typename: 'StateProject' as const, id: from, icon: 1, value: from } };
    const [edit] = planCardDrop({ task: moved, fromColumnId: from, toColumn: { id: to }, toIndex: 10, group: 'section', filters: {}, shown: byState[STATES.indexOf(to)] });
    updateTaskCache(cache, { ...moved, positionSection: edit.positionSection, stateProject: { __typename: 'StateProject', id: to, icon: 1, value: to } });
  });
});
