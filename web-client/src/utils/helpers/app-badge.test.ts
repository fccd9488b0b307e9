import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GET_PRIVATS } from 'src/js/queries';
import { recountUnreadNow, setRecountTarget } from 'src/hooks/use-subscriptions-recount';
import { newCache, privat, write } from 'src/utils/cache-utils/test-fixtures';
import { setAppBadge, trayIconPlacement } from './app-badge';
import { installFakeHost, refused, type FakeHost } from './desktop-host.fake-bridge';
import { setNotificationFavicon } from './notification-favicon';

// jsdom has no 2D canvas; this one records what is drawn on each canvas, by its size.
type Op = [string, ...unknown[]];
let drawn: { width: number; height: number; ops: Op[] }[] = [];

function fakeContext(canvas: HTMLCanvasElement) {
  const record = { width: canvas.width, height: canvas.height, ops: [] as Op[] };
  drawn.push(record);
  const pixels = (w: number, h: number) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4).fill(7) });
  return {
    set font(value: string) {
      record.ops.push(['font', value]);
    },
    set fillStyle(value: string) {
      record.ops.push(['fillStyle', value]);
    },
    beginPath: () => undefined,
    fill: () => record.ops.push(['fill']),
    arc: (...args: unknown[]) => record.ops.push(['arc', ...args.slice(0, 3)]),
    fillText: (...args: unknown[]) => record.ops.push(['fillText', ...args]),
    drawImage: (_source: unknown, ...args: unknown[]) => record.ops.push(['drawImage', ...args]),
    createImageData: pixels,
    putImageData: () => record.ops.push(['putImageData']),
    getImageData: (_x: number, _y: number, w: number, h: number) => pixels(w, h),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const canvasOf = (size: number) => drawn.filter((canvas) => canvas.width === size).at(-1)?.ops ?? [];
const opsNamed = (ops: Op[], name: string) => ops.filter((op) => op[0] === name).map((op) => op.slice(1));

let host: FakeHost | null = null;

beforeEach(() => {
  drawn = [];
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    return fakeContext(this) as unknown as CanvasRenderingContext2D;
  } as unknown as HTMLCanvasElement['getContext']);
});
afterEach(() => {
  host?.remove();
  host = null;
  setRecountTarget(null);
  vi.restoreAllMocks();
});

describe('setAppBadge', () => {
  it('does nothing in a browser', async () => {
    await expect(setAppBadge(4)).resolves.toBeUndefined();
    expect(drawn).toEqual([]);
  });

  it('paints a count: the full number on the dock, "99+" on the overlay, a dot on the shrunken tray icon', async () => {
    host = installFakeHost();
    await setAppBadge(150);
    expect(host.argsOf('plugin:window|set_badge_count')).toEqual([{ value: 150 }]);

    const overlay = host.argsOf('plugin:image|new').find((args) => args.width === 16);
    expect(overlay).toMatchObject({ width: 16, height: 16 });
    expect((overlay?.rgba as number[]).length).toBe(16 * 16 * 4);
    expect(host.argsOf('plugin:window|set_overlay_icon')).toEqual([{ value: expect.any(Number) }]);
    expect(opsNamed(canvasOf(16), 'fillText')).toEqual([['99+', 8, 9]]);
    expect(opsNamed(canvasOf(16), 'font')).toEqual([['bold 9px sans-serif']]);

    const tray = canvasOf(32);
    expect(opsNamed(tray, 'drawImage')).toEqual([[1, 3, 28, 28]]);
    expect(opsNamed(tray, 'arc')).toEqual([[26, 6, 6]]);
    expect(opsNamed(tray, 'fillStyle')).toEqual([['#FF3B30']]);
    expect(host.argsOf('plugin:tray|get_by_id')).toEqual([{ id: 'main-tray' }]);
    expect(host.argsOf('plugin:tray|set_icon')).toEqual([{ rid: expect.any(Number), icon: expect.any(Number) }]);
    expect(host.argsOf('plugin:tray|set_tooltip')).toEqual([{ rid: expect.any(Number), tooltip: 'Quorvane — 150 unread' }]);
    // Every image and tray id the page obtained was let go again.
    expect([...host.open]).toEqual([]);
  });

  it.each([
    [5, 'bold 11px sans-serif', '5'],
    [10, 'bold 9px sans-serif', '10'],
    [99, 'bold 9px sans-serif', '99'],
  ])('writes %i on the overlay in %s as "%s"', async (count, font, text) => {
    host = installFakeHost();
    await setAppBadge(count);
    expect(opsNamed(canvasOf(16), 'font')).toEqual([[font]]);
    expect(opsNamed(canvasOf(16), 'fillText')).toEqual([[text, 8, 9]]);
  });

  it('clears the dock badge and overlay at 0 and restores the full-size tray icon without a dot', async () => {
    host = installFakeHost();
    await setAppBadge(0);
    expect(host.argsOf('plugin:window|set_badge_count')).toEqual([{ value: null }]);
    expect(host.argsOf('plugin:window|set_overlay_icon')).toEqual([{ value: null }]);
    expect(canvasOf(16)).toEqual([]);
    expect(opsNamed(canvasOf(32), 'drawImage')).toEqual([[-1, -1, 35, 35]]);
    expect(opsNamed(canvasOf(32), 'arc')).toEqual([]);
    expect(host.argsOf('plugin:tray|set_tooltip')).toEqual([{ rid: expect.any(Number), tooltip: 'Quorvane' }]);
  });

  it('never fails, and a failing surface does not keep the others from being painted', async () => {
    host = installFakeHost({
      'plugin:window|set_badge_count': refused('plugin:window|set_badge_count'),
      'plugin:window|set_overlay_icon': refused('plugin:window|set_overlay_icon'),
      'plugin:image|rgba': () => [1, 2, 3],
    });
    await expect(setAppBadge(3)).resolves.toBeUndefined();
    expect(host.argsOf('plugin:tray|set_tooltip')).toEqual([{ rid: expect.any(Number), tooltip: 'Quorvane — 3 unread' }]);
  });

  it('leaves the tray alone when there is none', async () => {
    host = installFakeHost({ 'plugin:tray|get_by_id': () => null });
    await setAppBadge(2);
    expect(host.commands().filter((command) => command.startsWith('plugin:tray|set'))).toEqual([]);
  });

  it('ends with the newest count when counts follow each other quickly', async () => {
    host = installFakeHost();
    void setAppBadge(3);
    await setAppBadge(5);
    expect(host.argsOf('plugin:window|set_badge_count')).toEqual([{ value: 5 }]);
    expect(host.argsOf('plugin:tray|set_tooltip').at(-1)).toMatchObject({ tooltip: 'Quorvane — 5 unread' });
  });

  it('repaints the last count when the window comes back into focus', async () => {
    host = installFakeHost();
    await setAppBadge(7);
    window.dispatchEvent(new Event('focus'));
    await settle();
    await setAppBadge(7);
    expect(host.argsOf('plugin:window|set_badge_count')).toEqual([{ value: 7 }, { value: 7 }, { value: 7 }]);
  });
});

describe('trayIconPlacement', () => {
  it.each([
    [1, { x: 1, y: 3, size: 28 }],
    [0, { x: -1, y: -1, size: 35 }],
  ])('for %i', (count, expected) => {
    expect(trayIconPlacement(count)).toEqual(expected);
  });
});

describe('the host badge follows the unread total', () => {
  it('paints each new total and clears at 0', async () => {
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    host = installFakeHost();
    const cache = newCache();
    setRecountTarget({ client: cache, activeChatIds: () => [], publish: setNotificationFavicon });
    write(cache, GET_PRIVATS, 'getPrivats', [privat('c1', { unread: 2 }), privat('c2', { unread: 4 })]);
    recountUnreadNow();
    await settle();
    expect(host.argsOf('plugin:window|set_badge_count').at(-1)).toEqual({ value: 6 });
    expect(document.title).toMatch(/^\(6\) /);

    write(cache, GET_PRIVATS, 'getPrivats', [privat('c1', { unread: 0 }), privat('c2', { unread: 0 })]);
    recountUnreadNow();
    await settle();
    expect(host.argsOf('plugin:window|set_badge_count').at(-1)).toEqual({ value: null });
    expect(host.argsOf('plugin:tray|set_tooltip').at(-1)).toMatchObject({ tooltip: 'Quorvane' });
  });
});
