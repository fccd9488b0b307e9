/** Bytes in readable units: bytes, KB, MB, GB (one decimal above bytes). */
export function readableSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes < 1024) return `${Math.max(0, Math.round(bytes || 0))} bytes`;
  const units = ['KB', 'MB', 'GB', 'TB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)} ${units[unit]}`;
}

/** One step through a list of `count`, wrapping at both ends. */
export function stepIndex(index: number, delta: number, count: number): number {
  if (count <= 0) return 0;
  return (((index + delta) % count) + count) % count;
}

const LIST_KEYS = ['task', 'project', 'folder', 'privat'] as const;

/**
 * The list a gallery steps through, as file-list variables: the category it was opened with
 * (a chat's or a folder's values), else the file's own task, folder or space. None when the
 * file belongs to nothing listable, so only the file itself is shown.
 */
export function galleryListVariables(
  category: unknown,
  file?: { task?: { id?: string } | null; folder?: { id?: string } | null; project?: { id?: string } | null } | null,
): Record<string, string> | null {
  if (category && typeof category === 'object') {
    for (const key of LIST_KEYS) {
      const value = (category as Record<string, unknown>)[key];
      if (typeof value === 'string' && value) return { [key]: value };
    }
  }
  if (file?.task?.id) return { task: file.task.id };
  if (file?.folder?.id) return { folder: file.folder.id };
  if (file?.project?.id) return { project: file.project.id };
  return null;
}

export type PreviewKind = 'picture' | 'video' | 'frame' | 'pdf' | 'other';

/** How a file is previewed, by its type. */
export function previewKind(type: string | null | undefined): PreviewKind {
  const value = (type ?? '').toLowerCase();
  if (value.startsWith('image/')) return 'picture';
  if (value.startsWith('video/')) return 'video';
  if (value === 'text/html') return 'frame';
  if (value.includes('pdf')) return 'pdf';
  return 'other';
}
