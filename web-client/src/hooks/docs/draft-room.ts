/** The collaboration room of a body whose record does not exist yet (a new task, a new document). */
export const DRAFT_ROOM = 'temp';
