import { cacheOf, isDeletion, logHelperError, type CacheSource, type Rec, type WriteResult } from './cache-access';
import { docBelongs, fileBelongs, folderBelongs, type PlacedFacts } from './list-membership';
import { applyListedRecord, prependWithoutId } from './list-writes';
import { factId, factValue } from './record-facts';

// Spaces, files, documents and folders: records that sit in lists by where they are placed.

function placedFacts(input: Rec, written: WriteResult): PlacedFacts {
  return {
    folderId: factId(input, written, 'folder'),
    upfolderId: factId(input, written, 'upfolder'),
    taskId: factId(input, written, 'task'),
    privatId: factId(input, written, 'privat'),
    projectId: factId(input, written, 'project'),
    type: factValue(input, written, 'type'),
  };
}

/** A space: replaced in place in the space list, or put first. */
export function updateSpaceCache(source: CacheSource, space: Rec | null | undefined): void {
  try {
    if (!space?.id) return;
    applyListedRecord(cacheOf(source), space, { typename: 'Project', listField: 'getProjects', placement: 'first' });
  } catch (error) {
    logHelperError('space', error);
  }
}

function updatePlaced(
  source: CacheSource,
  record: Rec | null | undefined,
  typename: string,
  listField: string,
  placement: 'first' | 'last',
  belongs: (args: Readonly<Rec>, facts: PlacedFacts) => boolean,
): void {
  if (!record) return;
  const cache = cacheOf(source);
  if (!record.id) {
    // Nothing to judge membership by: shown first everywhere until the real record arrives.
    if (!isDeletion(record)) prependWithoutId(cache, listField, record);
    return;
  }
  let facts: PlacedFacts | undefined;
  applyListedRecord(cache, record, {
    typename,
    listField,
    placement,
    decide: (args, written) => belongs(args, (facts ??= placedFacts(record, written))),
  });
}

export function updateFileCache(source: CacheSource, file: Rec | null | undefined): void {
  try {
    updatePlaced(source, file, 'File', 'getFiles', 'first', fileBelongs);
  } catch (error) {
    logHelperError('file', error);
  }
}

/** A document; explicit nulls (a cleared emoji or cover) are written as null. */
export function updateDocCache(source: CacheSource, doc: Rec | null | undefined): void {
  try {
    updatePlaced(source, doc, 'Wall', 'getWalls', 'first', docBelongs);
  } catch (error) {
    logHelperError('document', error);
  }
}

export function updateFolderCache(source: CacheSource, folder: Rec | null | undefined): void {
  try {
    updatePlaced(source, folder, 'Folder', 'getFolders', 'last', folderBelongs);
  } catch (error) {
    logHelperError('folder', error);
  }
}
