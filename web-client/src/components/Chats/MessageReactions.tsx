import { memo } from 'react';
import type { Message } from 'src/js/types';
import type { ResolveUser } from './MessageItem';
import { PlainButton } from 'src/tessel';

interface Group {
  emoji: string;
  userIds: string[];
}

/** Reactions grouped by emoji, in the order each emoji first appeared. */
export function groupReactions(message: Message): Group[] {
  const groups: Group[] = [];
  for (const reaction of message.reactions ?? []) {
    if (!reaction?.emoji) continue;
    let group = groups.find((g) => g.emoji === reaction.emoji);
    if (!group) {
      group = { emoji: reaction.emoji, userIds: [] };
      groups.push(group);
    }
    if (reaction.user?.id) group.userIds.push(reaction.user.id);
  }
  return groups;
}

interface Props {
  message: Message;
  meId: string | undefined;
  resolveUser: ResolveUser;
  onToggle: (message: Message, emoji: string) => void;
}

/** Chips of grouped reactions; a click takes back the person's own reaction or adds one. */
export const MessageReactions = memo(function MessageReactions({ message, meId, resolveUser, onToggle }: Props) {
  const groups = groupReactions(message);
  if (groups.length === 0) return null;
  return (
    <div className="qv-message__reactions">
      {groups.map((g) => {
        const mine = Boolean(meId) && g.userIds.includes(meId!);
        const names = g.userIds.map((id) => resolveUser({ id })?.firstname || '').filter(Boolean).join(', ');
        return (
          <PlainButton type="button" key={g.emoji} className={`qv-reaction${mine ? ' qv-reaction--mine' : ''}`} title={names} aria-pressed={mine} onClick={() => onToggle(message, g.emoji)} data-testid="reaction-chip">
            {g.emoji} {g.userIds.length}
          </PlainButton>
        );
      })}
    </div>
  );
});
