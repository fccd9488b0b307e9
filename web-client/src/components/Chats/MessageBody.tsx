import { Fragment, memo } from 'react';
import type { Entity } from 'src/js/types';
import { mentionSign } from 'src/hooks/messages/composer-document';
import { bodySegments } from 'src/hooks/messages/message-segments';

/**
 * A message's text, one line per block (or per line of an older plain-text body), with
 * mentions as badges and links as anchors. Always drawn as text, never as markup.
 */
export const MessageBody = memo(function MessageBody({ body, entities }: { body: string | null | undefined; entities?: readonly Entity[] | null }) {
  const lines = bodySegments(body, entities);
  return (
    <div className="qv-message__body" data-testid="message-body">
      {lines.map((line, index) => (
        <p key={index} className="qv-message__line">
          {line.length === 0
            ? '\u00a0'
            : line.map((segment, at) =>
                segment.kind === 'mention' ? (
                  // The blank after a mention is part of it, as in the message's plain text.
                  <Fragment key={at}>
                    <span className={`qv-mention qv-mention--${segment.type}`} data-testid="mention" data-mention-id={segment.id}>
                      {mentionSign(segment.type)}
                      {segment.label}
                    </span>{' '}
                  </Fragment>
                ) : segment.kind === 'link' ? (
                  <a key={at} href={segment.href} target="_blank" rel="noopener noreferrer">
                    {segment.text}
                  </a>
                ) : (
                  segment.text
                ),
              )}
        </p>
      ))}
    </div>
  );
});
