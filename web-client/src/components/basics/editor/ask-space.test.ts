import { describe, expect, it, vi } from 'vitest';
import { askOnSpace } from './ask-space';
import type { BlockLike } from './block-actions';

const key = (over: Partial<KeyboardEvent> = {}) => ({
  key: ' ',
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  isComposing: false,
  defaultPrevented: false,
  preventDefault: vi.fn(),
  ...over,
});
const empty: BlockLike = { id: 'e', type: 'paragraph', content: [] };
const written: BlockLike = { id: 'w', type: 'paragraph', content: [{ type: 'text', text: 'Hi', styles: {} }] };

describe('a space in an empty block', () => {
  it.each<[string, ReturnType<typeof key>, BlockLike, unknown, boolean]>([
    ['a space in an empty paragraph', key(), empty, undefined, true],
    ['a space in an empty heading', key(), { id: 'h', type: 'heading', props: { level: 2 }, content: [] }, undefined, true],
    ['a space after text', key(), written, undefined, false],
    ['a space beside a mention', key(), { id: 'm', type: 'paragraph', content: [{ type: 'mention', props: { label: 'Ann' } }] }, undefined, false],
    ['a space in an empty code block', key(), { id: 'c', type: 'codeBlock', content: [] }, undefined, false],
    ['a space on an image', key(), { id: 'i', type: 'image', props: {} }, undefined, false],
    ['a space with blocks selected', key(), empty, { blocks: [empty, written] }, false],
    ['another key', key({ key: 'a' }), empty, undefined, false],
    ['ctrl+space', key({ ctrlKey: true }), empty, undefined, false],
    ['a space while composing', key({ isComposing: true }), empty, undefined, false],
    ['a space already handled', key({ defaultPrevented: true }), empty, undefined, false],
  ])('%s', (_name, event, block, selection, opens) => {
    const open = vi.fn();
    const taken = askOnSpace(event, { getTextCursorPosition: () => ({ block }), getSelection: () => selection }, open);
    expect(taken).toBe(opens);
    expect(open.mock.calls).toEqual(opens ? [[block]] : []);
    expect(event.preventDefault).toHaveBeenCalledTimes(opens ? 1 : 0);
  });
});
