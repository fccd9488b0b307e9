import { describe, expect, it } from 'vitest';
import { isPublicSigningOperation, isWallGoneError, isWrongWorkspaceWallError } from './apollo-errors';

describe('error classifiers', () => {
  it.each([
    [{ message: 'Wrong Workspace' }, true, false],
    [{ message: 'x', graphQLErrors: [{ message: 'wrong wall for team' }] }, true, false],
    [{ message: '', graphQLErrors: [{ message: 'Cannot return null for non-nullable field Query.getWall.' }] }, false, true],
    [{ message: 'Cannot return null for non-nullable field Query.getTask.' }, false, false],
    [null, false, false],
  ])('%j: wrong workspace %s, document gone %s', (error, wrong, gone) => {
    expect(isWrongWorkspaceWallError(error)).toBe(wrong);
    expect(isWallGoneError(error)).toBe(gone);
  });

  it.each([
    ['SignedDownloadPublicCover', true],
    ['SignedDownloadPublicURLDoc', true],
    ['SignedDownloadPublicURL', true],
    ['SignedDownloadURL', false],
    [undefined, false],
  ])('%s is a public signing operation: %s', (name, expected) => {
    expect(isPublicSigningOperation(name)).toBe(expected);
  });
});
