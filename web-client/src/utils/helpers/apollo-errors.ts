// Classifiers that feature code uses to tell a handled server answer from a real failure.

interface ErrorLike {
  message?: string;
  graphQLErrors?: ReadonlyArray<{ message?: string }>;
  errors?: ReadonlyArray<{ message?: string }>;
}

function joinedMessages(error: unknown): string {
  if (error === null || error === undefined) return '';
  if (typeof error === 'string') return error.toLowerCase();
  const e = error as ErrorLike;
  const parts: string[] = [];
  if (typeof e.message === 'string') parts.push(e.message);
  for (const list of [e.graphQLErrors, e.errors]) {
    if (Array.isArray(list)) {
      for (const item of list) if (typeof item?.message === 'string') parts.push(item.message);
    }
  }
  return parts.join(' ').toLowerCase();
}

export function isWrongWorkspaceWallError(error: unknown): boolean {
  const text = joinedMessages(error);
  return text.includes('wrong workspace') || text.includes('wrong wall');
}

export function isWallGoneError(error: unknown): boolean {
  return joinedMessages(error).includes('cannot return null for non-nullable field query.getwall');
}

const PUBLIC_SIGNING_OPERATIONS = new Set([
  'SignedDownloadPublicCover',
  'SignedDownloadPublicURLDoc',
  'SignedDownloadPublicURL',
]);

export function isPublicSigningOperation(operationName: string | null | undefined): boolean {
  return operationName != null && PUBLIC_SIGNING_OPERATIONS.has(operationName);
}
