import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import 'src/test-support';
import { initTranslations } from 'src/utils/startup/i18n';
import { MessageComposer } from './MessageComposer';

beforeAll(() => {
  initTranslations('en');
});
afterEach(cleanup);

const field = () => screen.getByTestId('chat-input') as HTMLTextAreaElement;

describe('MessageComposer', () => {
  it.each([
    ['Enter sends the text', 'hello', {}, ['hello']],
    ['Shift+Enter sends nothing', 'hello', { shiftKey: true }, []],
    ['a blank text is never sent', '  \n ', {}, []],
  ])('%s', (_, text, keys, sent) => {
    const onSend = vi.fn();
    render(<MessageComposer placeholder="Write a message..." onSend={onSend} />);
    fireEvent.change(field(), { target: { value: text } });
    fireEvent.keyDown(field(), { key: 'Enter', ...keys });
    expect(onSend.mock.calls.map((c) => c[0])).toEqual(sent);
  });

  it('empties the field on sending and gives the text back when the send fails', async () => {
    let fail: (e: Error) => void = () => undefined;
    const onSend = vi.fn(() => new Promise((_, reject) => (fail = reject)));
    render(<MessageComposer placeholder="Write a message..." onSend={onSend} />);
    fireEvent.change(field(), { target: { value: 'lost?' } });
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(field().value).toBe('');
    fail(new Error('offline'));
    await waitFor(() => expect(field().value).toBe('lost?'));
  });

  it('loads the message being edited and Escape cancels the edit', () => {
    const onCancel = vi.fn();
    const { rerender } = render(<MessageComposer placeholder="p" onSend={vi.fn()} editingText="first line" onCancelEdit={onCancel} />);
    expect(field().value).toBe('first line');
    expect(screen.getByText('Editing message')).toBeTruthy();
    fireEvent.keyDown(field(), { key: 'Escape' });
    expect(onCancel).toHaveBeenCalledOnce();
    rerender(<MessageComposer placeholder="p" onSend={vi.fn()} editingText={null} onCancelEdit={onCancel} />);
    expect(field().value).toBe('');
  });
});
