// Widths the user dragged survive reloads. A value that cannot be a width (missing, blank,
// non-numeric) gives the default; a number outside the bounds is brought inside them.

export interface WidthBounds {
  key: string;
  min: number;
  max: number;
  fallback: number;
}

export const SLIDEBAR_WIDTH: WidthBounds = { key: 'slidebar-width', min: 350, max: 600, fallback: 440 };
export const SIDEBAR_WIDTH: WidthBounds = { key: 'sidebar-width', min: 220, max: 400, fallback: 260 };

export function clampWidth(value: number, bounds: WidthBounds): number {
  if (!Number.isFinite(value)) return bounds.fallback;
  return Math.min(bounds.max, Math.max(bounds.min, value));
}

/** A stored text as a width: `Number('')` is 0, so blank text must be caught before parsing. */
export function parseStoredWidth(stored: string | null | undefined, bounds: WidthBounds): number {
  if (stored === null || stored === undefined || stored.trim() === '') return bounds.fallback;
  const value = Number(stored.trim());
  return Number.isFinite(value) ? clampWidth(value, bounds) : bounds.fallback;
}

function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function readStoredWidth(bounds: WidthBounds): number {
  try {
    return parseStoredWidth(storage()?.getItem(bounds.key), bounds);
  } catch {
    return bounds.fallback;
  }
}

/** Clamps, stores and returns the width; a storage that refuses the write still gets the width on screen. */
export function writeStoredWidth(value: number, bounds: WidthBounds): number {
  const width = clampWidth(value, bounds);
  try {
    storage()?.setItem(bounds.key, String(width));
  } catch {
    // full or blocked storage: the width holds for this page only
  }
  return width;
}
