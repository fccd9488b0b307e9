/** Where an uploaded file belongs: its space, and a task or folder of it. */
export interface UploadTarget {
  teamId: string;
  project: string;
  task?: string | null;
  folder?: string | null;
}

/** `<team>/<space>/files/<code>`: where files of a space (and of its tasks) are stored. */
export function spaceFilePath(teamId: string, project: string, code: string): string {
  return [teamId, project, 'files', code].join('/');
}
