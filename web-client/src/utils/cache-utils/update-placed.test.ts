import { describe, expect, it } from 'vitest';
import { GET_FILES, GET_FOLDERS, GET_PROJECTS, GET_WALLS } from 'src/js/queries';
import type { Rec } from './cache-access';
import { file, folder, ids, newCache, space, wall, write } from './test-fixtures';
import { updateDocCache, updateFileCache, updateFolderCache, updateSpaceCache } from './update-utils';

describe('updateFileCache', () => {
  type Case = [string, Rec, Rec, boolean];
  const cases: Case[] = [
    ["a task's files asked by task", { task: 't1' }, file('f9', { task: 't1' }), true],
    ["a task's files asked with the task id as folder", { folder: 't1' }, file('f9', { task: 't1' }), true],
    ['a folder', { folder: 'd1' }, file('f9', { folder: 'd1' }), true],
    ['another folder', { folder: 'd2' }, file('f9', { folder: 'd1' }), false],
    ['a conversation', { privat: 'c1' }, file('f9', { privat: 'c1' }), true],
    ['top level of the space', { project: 'p1' }, file('f9'), true],
    ['a task file is not top level', { project: 'p1' }, file('f9', { task: 't1' }), false],
    ['a foldered file is not top level', { project: 'p1' }, file('f9', { folder: 'd1' }), false],
    ['another space', { project: 'p2' }, file('f9'), false],
    ['every file in the unscoped list', {}, file('f9', { task: 't1' }), true],
    ['category and paging are not tested', { project: 'p1', category: 'document', offset: 0, limit: 20 }, file('f9'), true],
  ];

  it.each(cases)('%s', (_name, variables, record, expected) => {
    const cache = newCache();
    write(cache, GET_FILES, 'getFiles', [file('f1', placementLike(variables))], variables);
    updateFileCache(cache, record);
    expect(ids(cache, GET_FILES, 'getFiles', variables)).toEqual(expected ? ['f9', 'f1'] : ['f1']);
  });

  it('moves a file from the top level of its space into a folder', () => {
    const cache = newCache();
    write(cache, GET_FILES, 'getFiles', [file('f1'), file('f2')], { project: 'p1' });
    write(cache, GET_FILES, 'getFiles', [file('f3', { folder: 'd1' })], { folder: 'd1' });
    updateFileCache(cache, { ...file('f1'), folder: { __typename: 'Folder', id: 'd1' } });
    expect(ids(cache, GET_FILES, 'getFiles', { project: 'p1' })).toEqual(['f2']);
    expect(ids(cache, GET_FILES, 'getFiles', { folder: 'd1' })).toEqual(['f1', 'f3']);
  });

  it('puts a file without id first everywhere, once', () => {
    const cache = newCache();
    write(cache, GET_FILES, 'getFiles', [file('f1')], { project: 'p1' });
    const pending = { ...file('x'), id: undefined, name: 'uploading.png' };
    updateFileCache(cache, pending);
    updateFileCache(cache, pending);
    const list = (cache.extract().ROOT_QUERY as Rec)['getFiles({"project":"p1"})'] as unknown[];
    expect(list).toHaveLength(2);
    expect(list[0]).toBe(pending);
  });

  it('removes a deleted file from every list and evicts it', () => {
    const cache = newCache();
    write(cache, GET_FILES, 'getFiles', [file('f1'), file('f2')], { project: 'p1' });
    write(cache, GET_FILES, 'getFiles', [file('f1')], {});
    updateFileCache(cache, { id: 'f1', deletedAt: '2024-05-01T00:00:00.000Z' });
    expect(ids(cache, GET_FILES, 'getFiles', { project: 'p1' })).toEqual(['f2']);
    expect(ids(cache, GET_FILES, 'getFiles', {})).toEqual([]);
    expect(cache.extract()['File:f1']).toBeUndefined();
  });
});

function placementLike(variables: Rec) {
  return {
    project: (variables.project as string | undefined) ?? 'p1',
    folder: (variables.folder as string | undefined) ?? null,
    task: (variables.task as string | undefined) ?? null,
    privat: (variables.privat as string | undefined) ?? null,
  };
}

describe('updateDocCache', () => {
  it.each([
    ['folder list', { folder: 'd1' }, wall('w9', { folder: 'd1' }), true],
    ['other folder', { folder: 'd2' }, wall('w9', { folder: 'd1' }), false],
    ['top level of the space', { project: 'p1' }, wall('w9'), true],
    ['foldered document is not top level', { project: 'p1' }, wall('w9', { folder: 'd1' }), false],
    ['unscoped list', {}, wall('w9', { project: 'p2' }), true],
  ] as const)('%s', (_name, variables, record, expected) => {
    const cache = newCache();
    write(cache, GET_WALLS, 'getWalls', [], variables);
    updateDocCache(cache, record);
    expect(ids(cache, GET_WALLS, 'getWalls', variables)).toEqual(expected ? ['w9'] : []);
  });

  it('writes explicit nulls so a cleared emoji stays cleared', () => {
    const cache = newCache();
    write(cache, GET_WALLS, 'getWalls', [wall('w1')], { project: 'p1' });
    updateDocCache(cache, { id: 'w1', emoji: null, cover: null });
    const [doc] = cache.readQuery<Rec>({ query: GET_WALLS, variables: { project: 'p1' } })!.getWalls;
    expect(doc.emoji).toBeNull();
    expect(doc.title).toBe('Doc w1');
  });

  it('moves a document into a folder with the folder written as a reference', () => {
    const cache = newCache();
    write(cache, GET_WALLS, 'getWalls', [wall('w1')], { project: 'p1' });
    write(cache, GET_WALLS, 'getWalls', [], { folder: 'd1' });
    updateDocCache(cache, { id: 'w1', folder: { __typename: 'Folder', id: 'd1' } });
    expect(ids(cache, GET_WALLS, 'getWalls', { project: 'p1' })).toEqual([]);
    expect(ids(cache, GET_WALLS, 'getWalls', { folder: 'd1' })).toEqual(['w1']);
    expect((cache.extract()['Wall:w1'] as Rec).folder).toEqual({ __ref: 'Folder:d1' });
  });
});

describe('updateFolderCache', () => {
  it.each([
    ['browser kind must match', { type: 'docs', project: 'p1' }, folder('d9'), false],
    ['root folders of a space', { type: 'files', project: 'p1' }, folder('d9'), true],
    ['a subfolder is not a root', { type: 'files', project: 'p1' }, folder('d9', { up: 'd1' }), false],
    ['children of a folder', { type: 'files', folder: 'd1' }, folder('d9', { up: 'd1' }), true],
    ['children of another folder', { type: 'files', folder: 'd2' }, folder('d9', { up: 'd1' }), false],
    ['an explicit null folder admits roots only', { type: 'files', folder: null, project: 'p2' }, folder('d9'), true],
    ['an explicit null folder refuses children', { type: 'files', folder: null }, folder('d9', { up: 'd1' }), false],
  ] as const)('%s', (_name, variables, record, expected) => {
    const cache = newCache();
    const args: Rec = variables;
    write(cache, GET_FOLDERS, 'getFolders', [folder('d0', { up: (args.folder as string | null) ?? null, type: args.type as string })], args);
    updateFolderCache(cache, record);
    // Folders go last.
    expect(ids(cache, GET_FOLDERS, 'getFolders', args)).toEqual(expected ? ['d0', 'd9'] : ['d0']);
  });
});

describe('updateSpaceCache', () => {
  it('puts a new space first, replaces a known one in place, and removes a deleted one', () => {
    const cache = newCache();
    write(cache, GET_PROJECTS, 'getProjects', [space('p1'), space('p2')]);
    updateSpaceCache(cache, space('p3'));
    updateSpaceCache(cache, { ...space('p2'), name: 'Renamed', users: [{ __typename: 'User', id: 'u9', isAuth: true }] });
    expect(ids(cache, GET_PROJECTS, 'getProjects')).toEqual(['p3', 'p1', 'p2']);
    const p2 = cache.readQuery<Rec>({ query: GET_PROJECTS })!.getProjects[2];
    expect(p2.name).toBe('Renamed');
    expect((cache.extract()['Project:p2'] as Rec).users).toEqual([{ __ref: 'User:u9' }]);

    updateSpaceCache(cache, { id: 'p1', deletedAt: '2024-05-01T00:00:00.000Z' });
    expect(ids(cache, GET_PROJECTS, 'getProjects')).toEqual(['p3', 'p2']);
    expect(cache.extract()['Project:p1']).toBeUndefined();
  });
});
