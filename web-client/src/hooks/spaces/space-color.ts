import { SPACE_COLORS } from 'src/js/types';

// Chosen once per page load: spaces created in one sitting share a colour until the page changes.
let pageColor: string | undefined;

export function newSpaceColor(random: () => number = Math.random): string {
  pageColor ??= SPACE_COLORS[Math.min(SPACE_COLORS.length - 1, Math.floor(random() * SPACE_COLORS.length))];
  return pageColor;
}

/** Test hook: the next call picks again. */
export function resetSpaceColorForTests(): void {
  pageColor = undefined;
}
