import type { User } from 'src/js/types';
import { config } from 'src/utils/startup/config';

export interface AssistantSettings {
  id: string;
  email: string;
  picture: string;
}

/** The assistant's name and picture, whatever the server has stored for its user record. */
export function overlayAssistant<T extends { id?: string | null }>(user: T, assistant: AssistantSettings = config.assistant): T {
  if (user.id !== assistant.id) return user;
  return { ...user, firstname: 'Quorvane', lastname: 'Zidud', email: assistant.email, profileImg: assistant.picture };
}

/** The team's users with the assistant present exactly once, always with its own name and picture. */
export function withAssistant(users: readonly User[], assistant: AssistantSettings = config.assistant): User[] {
  const listed = users.map((u) => overlayAssistant(u, assistant));
  if (listed.some((u) => u.id === assistant.id)) return listed;
  return [...listed, overlayAssistant({ __typename: 'User', id: assistant.id, isAuth: true } as User, assistant)];
}

export type UserRef = { id?: string | null } & Partial<User>;

/** A reference resolved against the team's users; unknown ids stay as given, id-less ones give nothing. */
export function resolveUserRef(
  ref: UserRef | null | undefined,
  usersMap: ReadonlyMap<string, User>,
  assistant: AssistantSettings = config.assistant,
): User | undefined {
  if (!ref?.id) return undefined;
  return usersMap.get(ref.id) ?? (overlayAssistant(ref, assistant) as User);
}

export function resolveUserRefs(
  refs: unknown,
  usersMap: ReadonlyMap<string, User>,
  assistant: AssistantSettings = config.assistant,
): User[] {
  if (!Array.isArray(refs)) return [];
  return refs
    .map((ref) => resolveUserRef(ref as UserRef, usersMap, assistant))
    .filter((u): u is User => u !== undefined);
}
