import type { User } from 'src/js/types';

/** The colours of task states; a collaborator's cursor takes one of them by user id. */
export const PRESENCE_PALETTE = [
  '#fb8c72', '#0ac9ef', '#fcb504', '#05d677', '#d867c7', '#d5e1e4',
  '#05d6a2', '#47a1ed', '#9aafb4', '#ff3d67', '#ffcc4c', '#1b79df',
] as const;

export const PRESENCE_FALLBACK_COLOR = '#5030E5';

/** Stable per user on every client: the sum of the id's character codes picks the colour. */
export function presenceColor(userId: string | null | undefined): string {
  if (!userId) return PRESENCE_FALLBACK_COLOR;
  let sum = 0;
  for (let i = 0; i < userId.length; i += 1) sum += userId.charCodeAt(i);
  return PRESENCE_PALETTE[sum % PRESENCE_PALETTE.length];
}

export function presenceName(user: Pick<User, 'firstname' | 'lastname'> | null | undefined): string {
  return `${user?.firstname ?? ''} ${user?.lastname ?? ''}`;
}
