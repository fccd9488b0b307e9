import { useCallback, useEffect, useRef, useState } from 'react';

/** Leaving the element this soon after editing began is the click that started it, not a save. */
export const EDIT_BLUR_GRACE_MS = 120;
const FOCUS_TRIES = 5;

/**
 * Renaming in place: the element with `elementId` becomes editable with its text selected. Enter
 * saves, Shift+Enter breaks the line, Escape stops without saving, leaving the element saves. The
 * save function receives the text as it stands (trailing line breaks removed), empty included:
 * refusing a blank name is the caller's decision.
 */
export function useEditText(elementId: string, save: (text: string) => void) {
  const [editing, setEditing] = useState(false);
  const started = useRef(0);
  const focused = useRef(false);
  // Ending an edit blurs the element, and that blur must not end (and save) it a second time.
  const active = useRef(false);
  const original = useRef('');
  const saveRef = useRef(save);
  useEffect(() => {
    saveRef.current = save;
  }, [save]);

  const element = () => document.getElementById(elementId);

  const stop = useCallback(
    (commit: boolean) => {
      const el = document.getElementById(elementId);
      if (!el) return setEditing(false);
      if (!active.current) return;
      active.current = false;
      el.contentEditable = 'false';
      el.style.outline = '';
      if (commit) saveRef.current((el.innerText ?? el.textContent ?? '').replace(/[\r\n]+$/, ''));
      // Escape keeps the name as it was, on screen too.
      else if (el.textContent !== original.current) el.textContent = original.current;
      setEditing(false);
    },
    [elementId],
  );

  const start = useCallback(() => {
    const el = element();
    if (!el) return;
    started.current = Date.now();
    focused.current = false;
    active.current = true;
    original.current = el.textContent ?? '';
    el.contentEditable = 'true';
    el.style.outline = '1px solid var(--qv-accent)';
    setEditing(true);
    let tries = 0;
    const focus = () => {
      tries += 1;
      el.focus();
      if (document.activeElement === el) {
        focused.current = true;
        const range = document.createRange();
        range.selectNodeContents(el);
        const selection = window.getSelection();
        selection?.removeAllRanges();
        selection?.addRange(range);
      } else if (tries < FOCUS_TRIES) {
        setTimeout(focus, 20);
      }
    };
    setTimeout(focus, 0);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [elementId]);

  useEffect(() => {
    if (!editing) return;
    const el = element();
    if (!el) return;
    const keydown = (event: KeyboardEvent) => {
      event.stopPropagation();
      if (event.key === 'Enter' && !event.shiftKey && !event.isComposing) {
        event.preventDefault();
        stop(true);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        stop(false);
      }
    };
    const swallow = (event: Event) => event.stopPropagation();
    const blur = () => {
      if (!focused.current || Date.now() - started.current < EDIT_BLUR_GRACE_MS) return;
      stop(true);
    };
    const focus = () => {
      focused.current = true;
    };
    el.addEventListener('keydown', keydown);
    el.addEventListener('click', swallow);
    el.addEventListener('pointerdown', swallow);
    el.addEventListener('mousedown', swallow);
    el.addEventListener('blur', blur);
    el.addEventListener('focus', focus);
    return () => {
      el.removeEventListener('keydown', keydown);
      el.removeEventListener('click', swallow);
      el.removeEventListener('pointerdown', swallow);
      el.removeEventListener('mousedown', swallow);
      el.removeEventListener('blur', blur);
      el.removeEventListener('focus', focus);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editing, elementId, stop]);

  return { editing, startEditing: start, stopEditing: stop };
}
