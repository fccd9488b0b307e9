import { hostBridge, type HostBridge } from 'src/utils/helpers/desktop-host';

/**
 * The unread count on the desktop host's surfaces: the dock (launcher) badge takes the number,
 * while the taskbar overlay and the tray icon take pictures, which the page paints itself and
 * hands over as RGBA pixels.
 */

export const BADGE_COLOUR = '#FF3B30';
export const OVERLAY_SIZE = 16;
export const TRAY_ICON_SIZE = 32;
export const TRAY_ID = 'main-tray';
const PRODUCT = 'Quorvane';

// The application icon has a transparent margin of about 8 %; drawing it enlarged by this much
// makes the shrunken icon beside the dot as heavy as the full one.
const ICON_MARGIN_FACTOR = 0.92;

let lastCount = 0;
let focusRepaintInstalled = false;
// Paints run one after another and a paint overtaken by a newer count is skipped, so an answer
// arriving late can never leave an old figure on a surface.
let painting: Promise<void> = Promise.resolve();

export function badgeLabel(count: number): string {
  return count > 99 ? '99+' : String(count);
}

export function trayTooltip(count: number): string {
  return count > 0 ? `${PRODUCT} — ${count} unread` : PRODUCT;
}

/** Where the application icon goes on the tray picture: smaller, bottom left, beside a dot. */
export function trayIconPlacement(count: number): { x: number; y: number; size: number } {
  // Math.round rounds halves upwards (−1.5 becomes −1), which the placement relies on.
  const drawn = count > 0 ? Math.round(TRAY_ICON_SIZE * 0.8) : TRAY_ICON_SIZE;
  const size = Math.round(drawn / ICON_MARGIN_FACTOR);
  const offset = Math.round((drawn - size) / 2);
  if (count <= 0) return { x: offset, y: offset, size };
  return { x: 2 + offset, y: TRAY_ICON_SIZE - drawn - 2 + offset, size };
}

function context2d(width: number, height: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no 2D canvas');
  return { canvas, ctx };
}

function pixelsOf(ctx: CanvasRenderingContext2D, width: number, height: number): number[] {
  return Array.from(ctx.getImageData(0, 0, width, height).data);
}

export function drawOverlayBadge(count: number): number[] {
  const { ctx } = context2d(OVERLAY_SIZE, OVERLAY_SIZE);
  const middle = OVERLAY_SIZE / 2;
  ctx.fillStyle = BADGE_COLOUR;
  ctx.beginPath();
  ctx.arc(middle, middle, middle, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = '#FFFFFF';
  ctx.font = `bold ${count > 9 ? 9 : 11}px sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  // One pixel low: digits have no descenders, so the optical middle sits below the box's.
  ctx.fillText(badgeLabel(count), middle, middle + 1);
  return pixelsOf(ctx, OVERLAY_SIZE, OVERLAY_SIZE);
}

export interface RgbaImage {
  width: number;
  height: number;
  rgba: ArrayLike<number>;
}

export function drawTrayIcon(count: number, icon: RgbaImage): number[] {
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.length !== icon.width * icon.height * 4) {
    throw new Error('the default icon has no usable pixels');
  }
  const scratch = context2d(icon.width, icon.height);
  const data = scratch.ctx.createImageData(icon.width, icon.height);
  data.data.set(icon.rgba);
  scratch.ctx.putImageData(data, 0, 0);

  const { ctx } = context2d(TRAY_ICON_SIZE, TRAY_ICON_SIZE);
  const { x, y, size } = trayIconPlacement(count);
  ctx.imageSmoothingEnabled = true;
  ctx.drawImage(scratch.canvas, x, y, size, size);
  if (count > 0) {
    const radius = Math.round(TRAY_ICON_SIZE * 0.2);
    ctx.fillStyle = BADGE_COLOUR;
    ctx.beginPath();
    ctx.arc(TRAY_ICON_SIZE - radius, radius, radius, 0, Math.PI * 2);
    ctx.fill();
  }
  return pixelsOf(ctx, TRAY_ICON_SIZE, TRAY_ICON_SIZE);
}

// Ids the page obtains stay in the host's table of this window until closed; the badge is
// repainted on every recount, so each one is let go as soon as it has been used.
function release(host: HostBridge, rid: unknown): void {
  if (typeof rid !== 'number') return;
  host.invoke('plugin:resources|close', { rid }).catch(() => undefined);
}

async function withImage(host: HostBridge, rgba: number[], size: number, apply: (rid: number) => Promise<unknown>): Promise<void> {
  const rid = await host.invoke<number>('plugin:image|new', { rgba, width: size, height: size });
  try {
    await apply(rid);
  } finally {
    release(host, rid);
  }
}

async function paintOverlay(host: HostBridge, count: number): Promise<void> {
  if (count <= 0) {
    await host.invoke('plugin:window|set_overlay_icon', { value: null });
    return;
  }
  await withImage(host, drawOverlayBadge(count), OVERLAY_SIZE, (rid) => host.invoke('plugin:window|set_overlay_icon', { value: rid }));
}

async function defaultIcon(host: HostBridge): Promise<RgbaImage> {
  const rid = await host.invoke<number>('plugin:app|default_window_icon');
  try {
    const size = await host.invoke<{ width: number; height: number }>('plugin:image|size', { rid });
    const rgba = await host.invoke<number[]>('plugin:image|rgba', { rid });
    return { width: size.width, height: size.height, rgba };
  } finally {
    release(host, rid);
  }
}

// The application icon does not change while the page lives, and it is the largest thing the
// bridge carries here: it is read once per host, not on every recount.
const icons = new WeakMap<HostBridge, Promise<RgbaImage>>();
function cachedDefaultIcon(host: HostBridge): Promise<RgbaImage> {
  let icon = icons.get(host);
  if (!icon) {
    icon = defaultIcon(host);
    icons.set(host, icon);
    icon.catch(() => icons.delete(host));
  }
  return icon;
}

async function paintTray(host: HostBridge, count: number): Promise<void> {
  const tray = await host.invoke<number | null>('plugin:tray|get_by_id', { id: TRAY_ID });
  if (typeof tray !== 'number') return;
  try {
    try {
      const pixels = drawTrayIcon(count, await cachedDefaultIcon(host));
      await withImage(host, pixels, TRAY_ICON_SIZE, (rid) => host.invoke('plugin:tray|set_icon', { rid: tray, icon: rid }));
    } catch {
      // The tooltip still tells the count when the picture cannot be made.
    }
    await host.invoke('plugin:tray|set_tooltip', { rid: tray, tooltip: trayTooltip(count) });
  } finally {
    release(host, tray);
  }
}

async function paint(host: HostBridge, count: number): Promise<void> {
  // Each surface on its own: a host without overlays still gets its dock badge and tray.
  await host.invoke('plugin:window|set_badge_count', { value: count > 0 ? count : null }).catch(() => undefined);
  await paintOverlay(host, count).catch(() => undefined);
  await paintTray(host, count).catch(() => undefined);
}

/** Paints `count` (0 clears) onto every host surface; nothing outside the host; never fails. */
export function setAppBadge(count: number): Promise<void> {
  const host = hostBridge();
  if (!host) return Promise.resolve();
  const total = Number.isFinite(count) && count > 0 ? Math.floor(count) : 0;
  lastCount = total;
  if (!focusRepaintInstalled) {
    focusRepaintInstalled = true;
    // Some taskbars drop the overlay while the window is hidden; coming back repaints it.
    window.addEventListener('focus', () => void setAppBadge(lastCount));
  }
  painting = painting.then(() => (lastCount === total ? paint(host, total) : undefined)).catch(() => undefined);
  return painting;
}
