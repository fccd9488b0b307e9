import { afterEach, describe, expect, it, vi } from 'vitest';
import { afterNextPaint, READY_FALLBACK_MS } from './ReadySignal';

describe('afterNextPaint', () => {
  const frames: FrameRequestCallback[] = [];
  const runFrame = () => frames.splice(0).forEach((f) => f(performance.now()));

  afterEach(() => {
    frames.length = 0;
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  function stubFrames() {
    vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
    vi.stubGlobal('cancelAnimationFrame', () => (frames.length = 0));
  }

  it('signals only in the frame after the one that paints the commit, and once', () => {
    vi.useFakeTimers();
    stubFrames();
    const ready = vi.fn();
    afterNextPaint(ready);
    expect(ready).not.toHaveBeenCalled();
    runFrame(); // before the paint of the committed view
    expect(ready).not.toHaveBeenCalled();
    runFrame(); // the view has been painted
    expect(ready).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(READY_FALLBACK_MS);
    expect(ready).toHaveBeenCalledTimes(1);
  });

  it('a hidden page, which paints no frames, is let go after the fallback', () => {
    vi.useFakeTimers();
    stubFrames();
    const ready = vi.fn();
    afterNextPaint(ready);
    vi.advanceTimersByTime(READY_FALLBACK_MS);
    expect(ready).toHaveBeenCalledTimes(1);
  });

  it('an unmounted signal says nothing', () => {
    vi.useFakeTimers();
    stubFrames();
    const ready = vi.fn();
    afterNextPaint(ready)();
    runFrame();
    runFrame();
    vi.advanceTimersByTime(READY_FALLBACK_MS);
    expect(ready).not.toHaveBeenCalled();
  });
});
