import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  AUTO_PAGINATE_FIRST_MEASURE_MS,
  AUTO_PAGINATE_MAX_MEASUREMENTS,
  AUTO_PAGINATE_MEASURE_INTERVAL_MS,
  useAutoPaginate,
  type ScrollTarget,
} from './use-auto-paginate';
import 'src/test-support';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function list(scrollTop: number, clientHeight: number, scrollHeight: number) {
  return { scrollTop, clientHeight, scrollHeight } as unknown as HTMLElement;
}

function setup(el: HTMLElement, { hasMore = true, loading = false } = {}) {
  const target = { current: el as ScrollTarget };
  const loadMore = vi.fn(() => Promise.resolve());
  const hook = renderHook((props: { itemCount: number; loading: boolean }) =>
    useAutoPaginate({ targetRef: target, itemCount: props.itemCount, hasMore, loading: props.loading, loadMore }),
  { initialProps: { itemCount: 20, loading } });
  return { hook, loadMore, target };
}

async function settle() {
  await act(async () => {
    await Promise.resolve();
    await Promise.resolve();
    vi.advanceTimersByTime(20);
  });
}

describe('useAutoPaginate', () => {
  it('asks for the next page near the end of a scrolled list, one request at a time', async () => {
    const el = list(0, 500, 3000);
    const { hook, loadMore } = setup(el);
    act(() => hook.result.current());
    expect(loadMore).not.toHaveBeenCalled();

    Object.assign(el, { scrollTop: 2150 }); // 2150 + 500 >= 3000 - 400
    act(() => hook.result.current());
    act(() => hook.result.current());
    await act(async () => {
      await Promise.resolve();
    });
    expect(loadMore).toHaveBeenCalledTimes(1);

    // Released one frame after the request settled.
    await settle();
    act(() => hook.result.current());
    await act(async () => {
      await Promise.resolve();
    });
    expect(loadMore).toHaveBeenCalledTimes(2);
  });

  it('keeps loading a list too short to scroll until it is tall enough', async () => {
    const el = list(0, 500, 600);
    const { loadMore } = setup(el);
    await act(async () => {
      vi.advanceTimersByTime(AUTO_PAGINATE_FIRST_MEASURE_MS);
      await Promise.resolve();
    });
    expect(loadMore).toHaveBeenCalledTimes(1);
    await settle();
    Object.assign(el, { scrollHeight: 2000 });
    await act(async () => {
      vi.advanceTimersByTime(AUTO_PAGINATE_MEASURE_INTERVAL_MS * 5);
      await Promise.resolve();
    });
    expect(loadMore).toHaveBeenCalledTimes(1);
  });

  it('stops measuring a list that never gets a height after the last measurement', async () => {
    const el = list(0, 0, 0);
    const { loadMore } = setup(el);
    const measurements = AUTO_PAGINATE_FIRST_MEASURE_MS + AUTO_PAGINATE_MEASURE_INTERVAL_MS * (AUTO_PAGINATE_MAX_MEASUREMENTS - 1);
    await act(async () => {
      vi.advanceTimersByTime(measurements);
    });
    expect(vi.getTimerCount()).toBe(0);
    // Given a height now, nothing measures it any more (until the next change).
    Object.assign(el, { clientHeight: 500, scrollHeight: 500 });
    await act(async () => {
      vi.advanceTimersByTime(AUTO_PAGINATE_MEASURE_INTERVAL_MS * 3);
    });
    expect(loadMore).not.toHaveBeenCalled();
  });

  it('asks for nothing while a page is loading or when no more pages exist', async () => {
    const short = list(0, 500, 500);
    const loading = setup(short, { loading: true });
    const finished = setup(list(0, 500, 500), { hasMore: false });
    await act(async () => {
      vi.advanceTimersByTime(AUTO_PAGINATE_FIRST_MEASURE_MS * 10);
    });
    act(() => loading.hook.result.current());
    act(() => finished.hook.result.current());
    expect(loading.loadMore).not.toHaveBeenCalled();
    expect(finished.loadMore).not.toHaveBeenCalled();
  });
});
