import { useEffect } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import 'src/test-support';
import { layers } from '../themes/layers';
import { useDialog, type DialogService } from './dialog-context';
import type { DialogParams } from './dialog-types';
import { dispatchToast } from './toast-events';
import { ThemeProvider } from './ThemeProvider';

const grabbed: { service?: DialogService } = {};
function Grab() {
  const dialog = useDialog();
  useEffect(() => {
    grabbed.service = dialog;
  }, [dialog]);
  return null;
}

function mount() {
  return render(
    <ThemeProvider>
      <Grab />
    </ThemeProvider>,
  );
}

const shownIds = () => [...document.querySelectorAll('[data-toast-id]')].map((el) => el.getAttribute('data-toast-id'));

describe('toasts', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('two toasts shown at once get ids "0" and "1" and close by themselves after 5 s each', () => {
    mount();
    const closed: string[] = [];
    act(() => {
      grabbed.service!.showToast({ title: 'First', onClose: () => closed.push('first') });
    });
    act(() => vi.advanceTimersByTime(1000));
    act(() => {
      grabbed.service!.showToast({ title: 'Second', onClose: () => closed.push('second') });
    });
    expect(shownIds()).toEqual(['0', '1']);
    act(() => vi.advanceTimersByTime(3999));
    expect(shownIds()).toEqual(['0', '1']);
    act(() => vi.advanceTimersByTime(1));
    expect(shownIds()).toEqual(['1']);
    expect(closed).toEqual(['first']);
    act(() => vi.advanceTimersByTime(1000));
    expect(shownIds()).toEqual([]);
    expect(closed).toEqual(['first', 'second']);
  });

  it.each([
    ['Infinity', Infinity],
    ['a duration beyond the longest timer', 1e12],
  ])('a toast lasting %s is still there a day later', (_name, duration) => {
    mount();
    const onClose = vi.fn();
    act(() => {
      grabbed.service!.showToast({ title: 'Kept', duration, onClose });
    });
    act(() => vi.advanceTimersByTime(24 * 3600 * 1000));
    expect(shownIds()).toEqual(['0']);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('closing by hand removes the toast and calls onClose once', () => {
    mount();
    const onClose = vi.fn();
    act(() => {
      grabbed.service!.showToast({ title: 'Kept', duration: Infinity, onClose });
    });
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(shownIds()).toEqual([]);
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(10000));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('pressing the action runs it and closes the toast at once, without onClose', () => {
    mount();
    const onClick = vi.fn();
    const onClose = vi.fn();
    act(() => {
      grabbed.service!.showToast({ title: 'Deleted', action: { text: 'Undo', onClick }, onClose });
    });
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(shownIds()).toEqual([]);
    act(() => vi.advanceTimersByTime(10000));
    expect(onClose).not.toHaveBeenCalled();
  });

  it('toasts dispatched before the provider mounts are shown once it does', () => {
    dispatchToast({ title: 'Early one' });
    dispatchToast({ title: 'Early two' });
    mount();
    expect(screen.getByText('Early one')).toBeTruthy();
    expect(screen.getByText('Early two')).toBeTruthy();
    act(() => {
      dispatchToast({ title: 'Live' });
    });
    expect(screen.getByText('Live')).toBeTruthy();
  });

  it('texts are shown as text, never as markup', () => {
    mount();
    act(() => {
      grabbed.service!.showToast({ title: '<b>bold</b>', description: '<img src=x onerror="alert(1)">' });
    });
    expect(screen.getByText('<img src=x onerror="alert(1)">')).toBeTruthy();
    expect(document.querySelector('img')).toBeNull();
    expect(document.querySelector('b')).toBeNull();
  });

  it('toasts sit above modals and below the shared dialog', () => {
    mount();
    act(() => {
      grabbed.service!.showToast({ title: 'Over the modal' });
      grabbed.service!.openDialog({ title: 'Sure?', primaryButton: { text: 'Yes' } });
    });
    const viewport = document.querySelector('.tsl-toast-viewport') as HTMLElement;
    const dialog = screen.getByRole('dialog');
    expect(Number(viewport.style.zIndex)).toBeGreaterThan(layers.modal);
    expect(Number(viewport.style.zIndex)).toBeLessThan(Number(dialog.style.zIndex));
  });
});

describe('shared dialog', () => {
  afterEach(() => {
    cleanup();
  });

  const creation = (onConfirm: (a: string, b: string) => void, extra: Partial<DialogParams> = {}): DialogParams => ({
    variant: 'creation',
    title: 'New folder',
    description: 'Name',
    secondaryInput: 'Description',
    primaryButton: { text: 'Create', onClick: onConfirm },
    ...extra,
  });

  it('fails outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => render(<Grab />)).toThrow('useDialog must be used within a ThemeProvider');
    vi.restoreAllMocks();
  });

  it('Enter in the second input confirms with both values and closes', () => {
    mount();
    const onConfirm = vi.fn();
    act(() => grabbed.service!.openDialog(creation(onConfirm, { initialValue: 'Plans' })));
    const second = screen.getByPlaceholderText('Description');
    fireEvent.change(second, { target: { value: 'For Q3' } });
    fireEvent.keyDown(second, { key: 'Enter' });
    expect(onConfirm).toHaveBeenCalledWith('Plans', 'For Q3');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('Enter while an input method is composing does nothing', () => {
    mount();
    const onConfirm = vi.fn();
    act(() => grabbed.service!.openDialog(creation(onConfirm)));
    const first = screen.getByPlaceholderText('Name');
    fireEvent.change(first, { target: { value: 'にほん' } });
    fireEvent.keyDown(first, { key: 'Enter', isComposing: true });
    fireEvent.keyDown(first, { key: 'Enter', keyCode: 229 });
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('opening a second dialog replaces the first and resets its inputs', () => {
    mount();
    act(() => grabbed.service!.openDialog(creation(vi.fn())));
    fireEvent.change(screen.getByPlaceholderText('Name'), { target: { value: 'typed' } });
    act(() => grabbed.service!.openDialog(creation(vi.fn(), { title: 'New list' })));
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(screen.getByText('New list')).toBeTruthy();
    expect((screen.getByPlaceholderText('Name') as HTMLInputElement).value).toBe('');
  });

  it('the buttons run their callbacks and close; dismissing runs none', () => {
    mount();
    const yes = vi.fn();
    const no = vi.fn();
    const confirm: DialogParams = {
      title: 'Delete?',
      body: 'This cannot be undone.',
      primaryButton: { text: 'Delete', variant: 'danger', onClick: yes },
      secondaryButton: { text: 'Cancel', onClick: no },
    };
    act(() => grabbed.service!.openDialog(confirm));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(no).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();

    act(() => grabbed.service!.openDialog(confirm));
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(yes).not.toHaveBeenCalled();
    expect(no).toHaveBeenCalledTimes(1);

    act(() => grabbed.service!.openDialog(confirm));
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(yes).toHaveBeenCalledWith('', '');
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
