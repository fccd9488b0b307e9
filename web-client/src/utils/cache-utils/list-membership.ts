import { dueDateCategory, type DueDateCategory } from 'src/js/types';
import { argValue, hasArg, type Rec } from './cache-access';

/**
 * Which cached list variants a record belongs to, judged from the variant's identifying
 * arguments and a few facts of the record. Pure functions: the helpers gather the facts once
 * per call and ask here for every variant.
 */

export interface TaskFacts {
  isTemplate: boolean;
  projectId?: string;
  name: string;
  stateId?: string;
  dueCategory: DueDateCategory;
  /** Assignee ids, sorted. */
  assigneeIds: readonly string[];
}

export function taskFacts(fields: {
  isTemplate?: unknown;
  projectId?: string;
  name?: unknown;
  stateId?: string;
  deadline?: unknown;
  assigneeIds?: readonly string[];
}): TaskFacts {
  return {
    isTemplate: Boolean(fields.isTemplate),
    projectId: fields.projectId,
    name: typeof fields.name === 'string' ? fields.name.toLowerCase() : '',
    stateId: fields.stateId,
    dueCategory: dueDateCategory(typeof fields.deadline === 'string' ? fields.deadline : null),
    assigneeIds: [...(fields.assigneeIds ?? [])].sort(),
  };
}

function sameIds(sorted: readonly string[], wanted: readonly unknown[]): boolean {
  if (sorted.length !== wanted.length) return false;
  const other = wanted.map(String).sort();
  return sorted.every((id, i) => id === other[i]);
}

/**
 * A board or list variant of the task lists. The chat-only list (built by the server) is never
 * judged here: undefined leaves it alone.
 */
export function taskBelongs(args: Readonly<Rec>, task: TaskFacts): boolean | undefined {
  if (args.onlyChat) return undefined;
  if (task.isTemplate) return false;
  const project = argValue(args, 'project');
  if (project !== undefined && task.projectId !== undefined && project !== task.projectId) return false;
  const search = typeof args.name === 'string' ? args.name.trim().toLowerCase() : '';
  if (search && !task.name.includes(search)) return false;
  const state = argValue(args, 'stateProject');
  if (state !== undefined && state !== task.stateId) return false;
  const duedate = argValue(args, 'duedate');
  if (duedate !== undefined && duedate !== 'recently' && duedate !== task.dueCategory) return false;
  if (Array.isArray(args.assignees) && !sameIds(task.assigneeIds, args.assignees)) return false;
  return true;
}

export interface PlacedFacts {
  folderId?: string;
  upfolderId?: string;
  taskId?: string;
  privatId?: string;
  projectId?: string;
  type?: unknown;
}

/** Files: by folder (a task's files are listed under the task's id as folder), task, conversation, space top level. */
export function fileBelongs(args: Readonly<Rec>, file: PlacedFacts): boolean {
  const folder = argValue(args, 'folder');
  if (folder !== undefined) return file.folderId === folder || file.taskId === folder;
  const task = argValue(args, 'task');
  if (task !== undefined) return file.taskId === task;
  const privat = argValue(args, 'privat');
  if (privat !== undefined) return file.privatId === privat;
  const project = argValue(args, 'project');
  if (project !== undefined) {
    return file.projectId === project && !file.folderId && !file.taskId && !file.privatId;
  }
  return true;
}

/** Documents: by folder, else the space's top level. */
export function docBelongs(args: Readonly<Rec>, doc: PlacedFacts): boolean {
  const folder = argValue(args, 'folder');
  if (folder !== undefined) return doc.folderId === folder;
  const project = argValue(args, 'project');
  if (project !== undefined) return doc.projectId === project && !doc.folderId;
  return true;
}

/** Folders: of the browser kind asked for; then children of a folder, root folders, or a space's roots. */
export function folderBelongs(args: Readonly<Rec>, folder: PlacedFacts): boolean {
  const type = argValue(args, 'type');
  if (type !== undefined && folder.type !== type) return false;
  if (hasArg(args, 'folder')) {
    const parent = argValue(args, 'folder');
    return parent !== undefined ? folder.upfolderId === parent : !folder.upfolderId;
  }
  const project = argValue(args, 'project');
  if (project !== undefined) return folder.projectId === project && !folder.upfolderId;
  return true;
}
