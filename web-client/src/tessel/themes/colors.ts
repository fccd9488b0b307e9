// Colours are named by role and resolved from style variables, so the light and dark themes swap
// values without any view changing the names it uses.

export const colorTokens = [
  'blue', 'blue-hover', 'red', 'red-hover', 'black', 'white', 'yellow', 'charcoal', 'green', 'purple',
  'grey', 'grey-hover',
  'primaryText', 'secondaryText', 'tertiaryText', 'quaternaryText',
  'primary', 'primary-hover', 'secondary', 'secondary-hover', 'app', 'sidebar', 'canvas',
  'surface-1', 'surface-2', 'surface-3', 'selected',
  'primaryBorder', 'borderDefault', 'borderStrong', 'divider',
  'iconPrimary', 'iconSecondary',
  'accent', 'accent-hover', 'accent-soft', 'accent-violet',
  'success', 'warning', 'danger',
  'overlay-dark', 'overlay-light',
] as const;

export type ColorToken = (typeof colorTokens)[number];

export function cssVariable(name: ColorToken): string {
  return `--qv-${name}`;
}

/** A token as a CSS colour, optionally at an opacity between 0 and 1. */
export function color(name: ColorToken, opacity?: number): string {
  const value = `var(${cssVariable(name)})`;
  if (opacity === undefined || opacity >= 1) return value;
  const percent = Math.round(Math.max(0, opacity) * 1000) / 10;
  return `color-mix(in srgb, ${value} ${percent}%, transparent)`;
}

export type ThemeName = 'light' | 'dark';

/** Switches every token at once; the attribute is also read before the first paint. */
export function applyTheme(theme: ThemeName, root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', theme);
}
