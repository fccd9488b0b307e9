import { createReactInlineContentSpec } from '@blocknote/react';
import { MentionBadge } from './MentionBadge';
import { asMentionType } from './mention-types';

/** The inline mention node: no content of its own, drawn as a non-editable badge. */
export const Mention = createReactInlineContentSpec(
  {
    type: 'mention',
    propSchema: {
      type: { default: 'user' },
      id: { default: '' },
      label: { default: '' },
    },
    content: 'none',
  } as const,
  {
    render: ({ inlineContent }) => (
      <span contentEditable={false} className="qv-mention-node">
        <MentionBadge
          type={asMentionType(inlineContent.props.type)}
          label={inlineContent.props.label}
          entityId={inlineContent.props.id}
        />
      </span>
    ),
  },
);
