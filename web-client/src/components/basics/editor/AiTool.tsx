import { useMemo, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { AiAnswer, type AnswerBlock } from 'src/components/Ai/AiAnswer';
import { useAiTool, type AiToolOptions } from 'src/hooks/ai/use-ai-tool';
import { LANGUAGES, menuFor, TONES, type AiActionId } from './ai-actions';
import { Input, PlainButton } from 'src/tessel';

export interface AiToolProps extends AiToolOptions {
  inTask?: boolean;
}

/** The assistant tool over the editor: a question line, the streamed answer, and what to do with it. */
export function AiTool(props: AiToolProps) {
  const { editor, ask, inTask } = props;
  const { t } = useTranslation();
  const { handleAction, handleDiscard, loading, streamingMessage, refused, error } = useAiTool(props);
  const [question, setQuestion] = useState('');
  const [submenu, setSubmenu] = useState<'translate' | 'changetone' | null>(null);

  const answerBlocks = useMemo(
    () => (streamingMessage ? (editor.tryParseMarkdownToBlocks(streamingMessage) as unknown as AnswerBlock[]) : []),
    [editor, streamingMessage],
  );
  if (!ask) return null;

  const hasAnswer = streamingMessage.length > 0 && !loading;
  const menu = loading ? [] : menuFor({ hasAnswer, refused, inTask: inTask === true, selectedChars: ask.text.length });
  const choose = (id: AiActionId, value?: string) => {
    setSubmenu(null);
    if (id === 'translate' || id === 'changetone') {
      if (!value) {
        setSubmenu(id);
        return;
      }
    }
    handleAction(id, value);
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const text = question.trim();
    if (!text || loading) return;
    setQuestion('');
    handleAction('custom', text);
  };
  const options = submenu === 'translate' ? LANGUAGES : submenu === 'changetone' ? TONES : [];

  return (
    <div className="qv-ai-tool" data-testid="ai-tool" role="dialog" aria-label={t('ai.tool.title', { defaultValue: 'Ask Quorvane AI' })}>
      <form className="qv-ai-tool__prompt" onSubmit={submit}>
        <Input
          autoFocus
          className="qv-ai-tool__input"
          value={question}
          disabled={loading}
          onChange={(event) => setQuestion(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Escape') handleDiscard();
          }}
          placeholder={
            loading
              ? t('ai.tool.waiting', { defaultValue: 'Waiting for AI response...' })
              : t('ai.tool.placeholder', { defaultValue: 'Ask Quorvane AI' })
          }
        />
        <PlainButton type="submit" className="qv-ai-tool__send" disabled={loading || !question.trim()}>
          {t('ai.tool.send', { defaultValue: 'Send' })}
        </PlainButton>
        <PlainButton type="button" className="qv-ai-tool__close" aria-label={t('ai.tool.close', { defaultValue: 'Close' })} onClick={handleDiscard}>
          ×
        </PlainButton>
      </form>
      {error ? (
        <div className="qv-ai-tool__notice qv-ai-tool__notice--error" role="alert" data-testid="ai-tool-error">
          <p>{error.message}</p>
          {error.detail ? <p className="qv-ai-tool__detail">{error.detail}</p> : null}
        </div>
      ) : null}
      {streamingMessage && refused ? (
        <div className="qv-ai-tool__notice" role="status" data-testid="ai-tool-refusal">
          <p>{t('ai.tool.refused', { defaultValue: 'The assistant cannot do this. Ask something else or cancel.' })}</p>
          <p className="qv-ai-tool__detail">{streamingMessage}</p>
        </div>
      ) : null}
      {streamingMessage && !refused ? (
        <div className="qv-ai-tool__answer" data-streaming={loading}>
          <AiAnswer blocks={answerBlocks} />
        </div>
      ) : null}
      {menu.length > 0 ? (
        <div className="qv-ai-tool__menu" role="menu">
          {menu.map((action) => (
            <PlainButton key={action.id} type="button" role="menuitem" className="qv-ai-tool__action" onClick={() => choose(action.id)}>
              {t(`ai.actions.${action.id}`, { defaultValue: action.label })}
            </PlainButton>
          ))}
        </div>
      ) : null}
      {options.length > 0 ? (
        <div className="qv-ai-tool__menu qv-ai-tool__menu--sub" role="menu">
          {options.map((option) => (
            <PlainButton
              key={option.id}
              type="button"
              role="menuitem"
              className="qv-ai-tool__action"
              onClick={() => choose(submenu as AiActionId, option.label)}
            >
              {'flag' in option ? `${option.flag} ` : ''}
              {t(`ai.${submenu === 'translate' ? 'languages' : 'tones'}.${option.id}`, { defaultValue: option.label })}
            </PlainButton>
          ))}
        </div>
      ) : null}
    </div>
  );
}
