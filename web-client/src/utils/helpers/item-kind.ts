// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type ListItem = Record<string, any>;

export type ItemKind = 'task' | 'file' | 'doc' | 'folder' | 'other';

/** What a row of a task, file, document or folder view is, by its type name, else by its fields. */
export function itemKind(item: ListItem): ItemKind {
  switch (item.__typename) {
    case 'Task':
      return 'task';
    case 'File':
      return 'file';
    case 'Wall':
      return 'doc';
    case 'Folder':
    case 'FolderType':
      return 'folder';
    default:
      break;
  }
  if ('upfolder' in item) return 'folder';
  if (isFileLike(item)) return 'file';
  if ('stateProject' in item) return 'task';
  if ('title' in item) return 'doc';
  return 'other';
}

/** A file: it carries a MIME type and a category. */
export function isFileLike(item: ListItem): boolean {
  return typeof item.type === 'string' && item.type !== '' && 'category' in item;
}

export function idOfRef(value: unknown): string | undefined {
  if (typeof value === 'string') return value;
  if (value && typeof value === 'object' && 'id' in value) {
    const id = (value as { id?: unknown }).id;
    return id === undefined || id === null ? undefined : String(id);
  }
  return undefined;
}
