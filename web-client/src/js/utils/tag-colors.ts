import { TAG_COLORS, TAG_FALLBACK_TEXT_COLOR, type TagColor } from 'src/js/types';

/** The text colour drawn on a tag of this background colour. */
export function tagTextColor(background: string | null | undefined): string {
  const wanted = background?.trim().toLowerCase();
  return TAG_COLORS.find((c) => c.background.toLowerCase() === wanted)?.text ?? TAG_FALLBACK_TEXT_COLOR;
}

/** A new tag's colour pair, picked at random. */
export function randomTagColor(random: () => number = Math.random): TagColor {
  return TAG_COLORS[Math.min(TAG_COLORS.length - 1, Math.floor(random() * TAG_COLORS.length))];
}
