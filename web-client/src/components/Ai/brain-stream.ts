/** One complete line of an assistant answer, as the workspace server streams it. */
export type BrainEvent =
  | { kind: 'text'; text: string }
  | { kind: 'loading'; status: string }
  /** The answer declines the question: its text is the reason, to show and never to apply. */
  | { kind: 'refusal' }
  | { kind: 'thinking'; step: Record<string, unknown> & { label: string } }
  | { kind: 'bootstrapping'; event: Record<string, unknown> & { stage: 'bootstrap'; phase: string } };

/**
 * The text of the quoted pieces on a `data:` line, concatenated: inside the quotes a backslash
 * escapes the next character, and a backslash before "n" is a line break.
 */
export function decodeDataLine(payload: string): string {
  let out = '';
  let quoted = false;
  for (let i = 0; i < payload.length; i += 1) {
    const c = payload[i];
    if (!quoted) {
      if (c === '"') quoted = true;
      continue;
    }
    if (c === '\\' && i + 1 < payload.length) {
      i += 1;
      out += payload[i] === 'n' ? '\n' : payload[i];
    } else if (c === '"') {
      quoted = false;
    } else {
      out += c;
    }
  }
  return out;
}

function parseObject(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The event of one complete line; null for blank, unknown or malformed lines. */
export function parseBrainLine(line: string): BrainEvent | null {
  const trimmed = line.endsWith('\r') ? line.slice(0, -1) : line;
  if (trimmed.startsWith('data:')) return { kind: 'text', text: decodeDataLine(trimmed.slice(5)) };
  if (trimmed.startsWith('loading:')) return { kind: 'loading', status: trimmed.slice(8).trim() };
  if (trimmed.startsWith('refusal:')) return trimmed.slice(8).trim() === 'true' ? { kind: 'refusal' } : null;
  if (trimmed.startsWith('thinking:')) {
    const step = parseObject(trimmed.slice(9));
    return step && typeof step.label === 'string' && step.label ? { kind: 'thinking', step: step as { label: string } } : null;
  }
  if (trimmed.startsWith('bootstrapping:')) {
    const event = parseObject(trimmed.slice(14));
    return event && event.stage === 'bootstrap' && typeof event.phase === 'string'
      ? { kind: 'bootstrapping', event: event as { stage: 'bootstrap'; phase: string } }
      : null;
  }
  return null;
}

/**
 * Splits network chunks into lines: text after the last line break waits for the next chunk,
 * so a line cut in two by the network is parsed once, whole.
 */
export class BrainStreamParser {
  private rest = '';

  push(chunk: string): BrainEvent[] {
    const text = this.rest + chunk;
    const lastBreak = text.lastIndexOf('\n');
    if (lastBreak < 0) {
      this.rest = text;
      return [];
    }
    this.rest = text.slice(lastBreak + 1);
    return parseLines(text.slice(0, lastBreak));
  }

  /** The stream ended: whatever is left is the last line. */
  end(): BrainEvent[] {
    const text = this.rest;
    this.rest = '';
    return parseLines(text);
  }
}

function parseLines(text: string): BrainEvent[] {
  const events: BrainEvent[] = [];
  for (const line of text.split('\n')) {
    const event = parseBrainLine(line);
    if (event) events.push(event);
  }
  return events;
}

/** Reads a whole answer body, handing each decoded piece of text to `onText` as it arrives. */
export async function readBrainStream(
  body: ReadableStream<Uint8Array>,
  onEvent: (event: BrainEvent) => void,
  signal?: AbortSignal,
): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  const parser = new BrainStreamParser();
  try {
    for (;;) {
      if (signal?.aborted) return;
      const { done, value } = await reader.read();
      if (done) break;
      parser.push(decoder.decode(value, { stream: true })).forEach(onEvent);
    }
    parser.push(decoder.decode()).forEach(onEvent);
    parser.end().forEach(onEvent);
  } finally {
    reader.releaseLock();
  }
}
