import { renderHook } from '@testing-library/react';
import type { PointerEvent as ReactPointerEvent } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useResizeHandle } from './use-resize-handle';

// jsdom has no PointerEvent constructor; the handle reads clientX only.
const pointer = (type: string, clientX: number) => Object.assign(new MouseEvent(type, { clientX }), { pointerId: 1 });

describe('resize handle', () => {
  let frames: FrameRequestCallback[];
  beforeEach(() => {
    frames = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => frames.push(cb));
    vi.spyOn(window, 'cancelAnimationFrame').mockImplementation((id) => {
      frames[id - 1] = () => undefined;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const start = (setWidth: (w: number) => void) => {
    const { result } = renderHook(() => useResizeHandle((x) => 1000 - x, setWidth));
    result.current({ clientX: 560, preventDefault: () => undefined } as unknown as ReactPointerEvent<HTMLElement>);
  };
  const runFrames = () => frames.splice(0).forEach((cb) => cb(0));

  it('reports moves at most once a frame, with the latest position', () => {
    const setWidth = vi.fn();
    start(setWidth);
    window.dispatchEvent(pointer('pointermove', 550));
    window.dispatchEvent(pointer('pointermove', 540));
    runFrames();
    expect(setWidth.mock.calls).toEqual([[460]]);
  });

  it('a release before the last frame still lands where the pointer let go', () => {
    const setWidth = vi.fn();
    start(setWidth);
    window.dispatchEvent(pointer('pointermove', 520));
    window.dispatchEvent(pointer('pointerup', 500));
    runFrames();
    expect(setWidth.mock.calls).toEqual([[500]]);
    // Released: later moves resize nothing.
    window.dispatchEvent(pointer('pointermove', 300));
    runFrames();
    expect(setWidth).toHaveBeenCalledTimes(1);
  });

  it('a click without a move leaves the width alone', () => {
    const setWidth = vi.fn();
    start(setWidth);
    window.dispatchEvent(pointer('pointerup', 560));
    runFrames();
    expect(setWidth).not.toHaveBeenCalled();
  });
});
