export const MENTION_TYPES = ['user', 'task', 'space', 'doc', 'file', 'ai'] as const;
export type MentionType = (typeof MENTION_TYPES)[number];

/** The inline node's properties as stored in block JSON. */
export interface MentionProps {
  type: MentionType;
  id: string;
  label: string;
}

export const ASSISTANT_MENTION_ID = 'brain';
export const ASSISTANT_LABEL = 'Zidud';

export function asMentionType(value: unknown): MentionType {
  return (MENTION_TYPES as readonly unknown[]).includes(value) ? (value as MentionType) : 'user';
}
