import { memo } from 'react';
import { bodyLines } from 'src/hooks/messages/message-view';

/**
 * A message's text, one line per block (or per line of an older plain-text body). Always drawn
 * as text, never as markup.
 */
export const MessageBody = memo(function MessageBody({ body }: { body: string | null | undefined }) {
  const lines = bodyLines(body);
  return (
    <div className="qv-message__body" data-testid="message-body">
      {lines.map((line, index) => (
        <p key={index} className="qv-message__line">
          {line || '\u00a0'}
        </p>
      ))}
    </div>
  );
});
