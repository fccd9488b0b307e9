import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { act, fireEvent as fire } from '@testing-library/react';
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
    expect(onSend.mock.calls.map((c) => c[0].plainText)).toEqual(sent);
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

  it('"@" lists people; choosing one sends a mention with its entity', async () => {
    const onSend = vi.fn();
    const people = [
      { id: 'u1', label: 'Ann Lee' },
      { id: 'u2', label: 'Bob Ray' },
    ];
    render(<MessageComposer placeholder="p" onSend={onSend} people={people} />);
    field().focus();
    fire.change(field(), { target: { value: 'ask @bo', selectionStart: 7, selectionEnd: 7 } });
    const options = await screen.findAllByTestId('mention-option');
    expect(options).toHaveLength(1);
    expect(options[0].textContent).toContain('Bob Ray');
    expect(field().getAttribute('aria-activedescendant')).toBe(options[0].id);
    // Enter picks the highlighted person instead of sending.
    fire.keyDown(field(), { key: 'Enter' });
    expect(onSend).not.toHaveBeenCalled();
    expect(field().value).toBe('ask @Bob Ray ');
    expect(screen.queryByTestId('mention-menu')).toBeNull();
    act(() => {
      fire.change(field(), { target: { value: 'ask @Bob Ray now', selectionStart: 16, selectionEnd: 16 } });
    });
    fire.keyDown(field(), { key: 'Enter' });
    expect(onSend).toHaveBeenCalledOnce();
    const payload = onSend.mock.calls[0][0];
    expect(payload.plainText).toBe('ask @Bob Ray now');
    expect(payload.entities).toEqual([{ type: 'user', idMention: 'u2', label: 'Bob Ray', start: 4, end: 13 }]);
  });

  it('a picked file is handed over as an attachment; without a handler there is no paperclip', () => {
    const onAttach = vi.fn();
    const { rerender } = render(<MessageComposer placeholder="p" onSend={vi.fn()} onAttach={onAttach} />);
    const picture = new File(['x'], 'a.png', { type: 'image/png' });
    fire.change(screen.getByTestId('chat-file-input'), { target: { files: [picture] } });
    expect(onAttach).toHaveBeenCalledWith([picture]);
    rerender(<MessageComposer placeholder="p" onSend={vi.fn()} />);
    expect(screen.queryByTestId('chat-attach')).toBeNull();
  });
});
