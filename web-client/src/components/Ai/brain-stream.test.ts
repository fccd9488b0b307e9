import { describe, expect, it } from 'vitest';
import { BrainStreamParser, decodeDataLine, parseBrainLine, readBrainStream, type BrainEvent } from './brain-stream';

const texts = (events: BrainEvent[]) => events.flatMap((e) => (e.kind === 'text' ? [e.text] : []));

describe('brain stream', () => {
  it('parses a line cut in two by the network once, whole', () => {
    const parser = new BrainStreamParser();
    expect(parser.push('loading: Reading\ndata: "Hel')).toEqual([{ kind: 'loading', status: 'Reading' }]);
    expect(texts(parser.push('lo "\ndata: "world"'))).toEqual(['Hello ']);
    expect(texts(parser.end())).toEqual(['world']);
    expect(parser.end()).toEqual([]);
  });

  it.each([
    ['"plain"', 'plain'],
    ['"say \\"hi\\""', 'say "hi"'],
    ['"line\\nbreak"', 'line\nbreak'],
    ['"C:\\\\temp\\\\new"', 'C:\\temp\\new'],
    [' "two" "pieces"', 'twopieces'],
  ])('decodes the data piece %s', (payload, text) => {
    expect(decodeDataLine(payload)).toBe(text);
  });

  it('marks an answer that declines the question, apart from its text', () => {
    const parser = new BrainStreamParser();
    expect(parser.push('loading: Reading\nrefusal: true\ndata: "I cannot "\ndata: "translate."\n')).toEqual([
      { kind: 'loading', status: 'Reading' },
      { kind: 'refusal' },
      { kind: 'text', text: 'I cannot ' },
      { kind: 'text', text: 'translate.' },
    ]);
    expect(parseBrainLine('refusal: false')).toBeNull();
  });

  it('skips thinking steps without a label and malformed or foreign lines', () => {
    expect(parseBrainLine('thinking: {"label":"Search","status":"active"}')).toEqual({
      kind: 'thinking',
      step: { label: 'Search', status: 'active' },
    });
    for (const line of ['thinking: {"status":"active"}', 'thinking: {oops', 'bootstrapping: {"phase":"ready"}', 'event: x', '']) {
      expect(parseBrainLine(line)).toBeNull();
    }
    expect(parseBrainLine('bootstrapping: {"stage":"bootstrap","phase":"indexing"}')?.kind).toBe('bootstrapping');
  });

  it('reads a body whose chunks split a character and a line', async () => {
    const bytes = new TextEncoder().encode('data: "Grüße "\ndata: "à tous"\n');
    const cut = bytes.indexOf(0xc3) + 1; // inside "ü"
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(bytes.slice(0, cut));
        controller.enqueue(bytes.slice(cut, cut + 12));
        controller.enqueue(bytes.slice(cut + 12));
        controller.close();
      },
    });
    const events: BrainEvent[] = [];
    await readBrainStream(body, (e) => events.push(e));
    expect(texts(events).join('')).toBe('Grüße à tous');
  });
});
