import type { Rec } from 'src/utils/cache-utils/cache-access';
import { cachedRecord, given, idOfValue, nowIso, pick, ref, type OptimisticOptions } from './context';

/** A new document (`setWorkspace`). */
export function setDoc(variables: Rec, options: OptimisticOptions = {}) {
  return {
    setWorkspace: {
      __typename: 'Wall',
      id: variables.id,
      title: variables.title ?? '',
      emoji: variables.emoji ?? '',
      cover: variables.cover ?? null,
      shared: false,
      description: variables.description ?? null,
      folder: ref('Folder', variables.folder),
      project: ref('Project', variables.project),
      updatedAt: nowIso(options),
      deletedAt: null,
    },
  };
}

/**
 * An edited document (`updateWall`). Callers pass the cached document merged with the change:
 * an absent emoji or cover stays absent, an explicit null clears it.
 */
export function ediDoc(doc: Rec, options: OptimisticOptions = {}) {
  const out: Rec = {
    __typename: 'Wall',
    id: doc.id ?? doc.wall,
    title: doc.title ?? '',
    shared: doc.shared ?? false,
    description: doc.description ?? null,
    folder: ref('Folder', doc.folder),
    project: ref('Project', doc.project),
    updatedAt: nowIso(options),
    deletedAt: doc.deletedAt ?? null,
  };
  if (given(doc, 'emoji')) out.emoji = doc.emoji;
  if (given(doc, 'cover')) out.cover = doc.cover;
  return { updateWall: out };
}

export function delDoc(variables: Rec) {
  return { delWorkspace: { __typename: 'Wall', id: variables.wall ?? variables.id } };
}

const FILE_DEFAULTS: Readonly<Rec> = {
  name: '',
  type: '',
  shared: false,
  size: 0,
  url: '',
  base64: null,
  duration: 0,
  location: '',
  category: '',
  report: null,
  transcription: null,
};

/** An edited file: the variables over the cached file; references when given. */
export function ediFile(variables: Rec, options: OptimisticOptions = {}) {
  const id = idOfValue(variables.file) ?? idOfValue(variables.id) ?? 'temp-file';
  const cached = cachedRecord(options, 'File', id);
  const out: Rec = { __typename: 'File', id };
  for (const [key, fallback] of Object.entries(FILE_DEFAULTS)) out[key] = pick(variables, key, cached, fallback);
  for (const [key, typename] of [
    ['author', 'User'],
    ['folder', 'Folder'],
    ['project', 'Project'],
    ['privat', 'Privat'],
    ['task', 'Task'],
    ['meetingroom', 'Meetingroom'],
  ] as const) {
    out[key] = ref(typename, pick(variables, key, cached, null));
  }
  out.createdAt = cached?.createdAt ?? nowIso(options);
  out.updatedAt = nowIso(options);
  out.deletedAt = null;
  return { ediFile: out };
}

export function delFile(variables: Rec, options: OptimisticOptions = {}) {
  return {
    delFile: {
      __typename: 'File',
      id: variables.file,
      ...FILE_DEFAULTS,
      size: variables.size ?? 0,
      author: null,
      folder: null,
      project: null,
      privat: null,
      task: null,
      meetingroom: null,
      createdAt: nowIso(options),
      deletedAt: null,
    },
  };
}
