import { Fragment, type ReactNode } from 'react';
import { isAllowedLinkTarget } from 'src/components/basics/editor/link-targets';

interface InlineNode {
  type?: string;
  text?: string;
  href?: string;
  styles?: Record<string, unknown>;
  content?: InlineNode[] | string;
  props?: { label?: unknown };
}

export interface AnswerBlock {
  id?: string;
  type: string;
  props?: Record<string, unknown>;
  content?: unknown;
  children?: AnswerBlock[];
}

function styled(node: InlineNode, key: number): ReactNode {
  let out: ReactNode = node.text ?? '';
  const styles = node.styles ?? {};
  if (styles.code) out = <code>{out}</code>;
  if (styles.bold) out = <strong>{out}</strong>;
  if (styles.italic) out = <em>{out}</em>;
  if (styles.strike) out = <s>{out}</s>;
  return <Fragment key={key}>{out}</Fragment>;
}

function inline(content: unknown): ReactNode {
  if (typeof content === 'string') return content;
  if (!Array.isArray(content)) return null;
  return (content as InlineNode[]).map((node, i) => {
    if (node?.type === 'link') {
      const text = inline(node.content);
      // Answers are text from elsewhere: only plain web and mail links become links.
      return node.href && isAllowedLinkTarget(node.href) ? (
        <a key={i} href={node.href} target="_blank" rel="noopener noreferrer">
          {text}
        </a>
      ) : (
        <Fragment key={i}>{text}</Fragment>
      );
    }
    if (node?.type === 'text') return styled(node, i);
    if (typeof node?.props?.label === 'string') return <Fragment key={i}>{node.props.label}</Fragment>;
    return null;
  });
}

function one(block: AnswerBlock, key: number): ReactNode {
  const children = block.children?.length ? <div className="qv-ai-answer__children">{block.children.map(one)}</div> : null;
  const text = inline(block.content);
  switch (block.type) {
    case 'heading': {
      const level = Math.min(Math.max(Number(block.props?.level) || 1, 1), 3);
      const Tag = `h${level + 2}` as 'h3' | 'h4' | 'h5';
      return (
        <Fragment key={key}>
          <Tag>{text}</Tag>
          {children}
        </Fragment>
      );
    }
    case 'bulletListItem':
    case 'numberedListItem':
    case 'checkListItem':
      return (
        <ul key={key} className={block.type === 'numberedListItem' ? 'qv-ai-answer__numbered' : undefined}>
          <li>
            {text}
            {children}
          </li>
        </ul>
      );
    case 'codeBlock':
      return (
        <pre key={key}>
          <code>{text}</code>
        </pre>
      );
    case 'quote':
      return <blockquote key={key}>{text}</blockquote>;
    default:
      return (
        <Fragment key={key}>
          <p>{text}</p>
          {children}
        </Fragment>
      );
  }
}

/** An assistant answer, already parsed from Markdown into editor blocks, as read-only text. */
export function AiAnswer({ blocks }: { blocks: AnswerBlock[] }) {
  return (
    <div className="qv-ai-answer" data-testid="ai-answer">
      {blocks.map(one)}
    </div>
  );
}
