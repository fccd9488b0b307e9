import type { Project, Task } from 'src/js/types';

export function taskCode(task: Pick<Task, 'idCode'>, space: Pick<Project, 'name'> | null | undefined): string {
  if (!task.idCode) return '';
  const prefix = (space?.name ?? '').slice(0, 3).toUpperCase();
  return `${prefix}-${task.idCode}`;
}

function slug(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
}

/** web-app/WEB-12-fix-login-page for "Fix: login page!" with code 12 in the space "Web App". */
export function branchName(task: Pick<Task, 'idCode' | 'name'>, space: Pick<Project, 'name' | 'key'> | null | undefined): string {
  const prefix = space?.key || (space?.name ?? '').slice(0, 3).toUpperCase() || 'TSK';
  const branch = `${prefix}-${task.idCode || '000'}-${slug(task.name ?? '') || 'task'}`;
  const folder = slug(space?.name ?? '');
  return folder ? `${folder}/${branch}` : branch;
}
