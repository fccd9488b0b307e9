import {
  FALLBACK_CHAT_COLOR,
  FALLBACK_STATE_ICON,
  LEGACY_ICON_CHAT_COLORS,
  LEGACY_STATE_ICONS,
  STATE_ICON_COLORS,
  STATE_ICON_SHAPES,
  type IconShape,
} from './enums';

/** A state icon code read into its shape and colour. */
export interface StateIcon {
  shapeIndex: number;
  colorIndex: number;
  shape: IconShape;
  /** CSS colour. */
  color: string;
  /** The check-mark shape: the state is drawn as done. */
  done: boolean;
}

// Codes of 100 and more are 100 + shape index × 10 + colour index; 1 to 12
// are older fixed codes. Anything else reads as the fallback code.
function indicesOf(code: number | null | undefined): readonly [number, number] | undefined {
  if (typeof code !== 'number' || !Number.isInteger(code)) return undefined;
  if (code >= 100) {
    const shapeIndex = Math.floor((code - 100) / 10);
    const colorIndex = (code - 100) % 10;
    const inRange = shapeIndex < STATE_ICON_SHAPES.length && colorIndex < STATE_ICON_COLORS.length;
    return inRange ? [shapeIndex, colorIndex] : undefined;
  }
  return LEGACY_STATE_ICONS[code];
}

/** Reads a state's `icon`; unknown, out-of-range and missing codes read as an empty grey circle. */
export function decodeStateIcon(code: number | null | undefined): StateIcon {
  const [shapeIndex, colorIndex] = indicesOf(code) ?? LEGACY_STATE_ICONS[FALLBACK_STATE_ICON];
  const shape = STATE_ICON_SHAPES[shapeIndex].shape;
  return {
    shapeIndex,
    colorIndex,
    shape,
    color: STATE_ICON_COLORS[colorIndex].hex,
    done: shape === 'done',
  };
}

/** The code for a shape and colour; without a colour, the shape's own colour. */
export function encodeStateIcon(shapeIndex: number, colorIndex?: number | null): number {
  if (!Number.isInteger(shapeIndex) || shapeIndex < 0 || shapeIndex >= STATE_ICON_SHAPES.length) {
    throw new RangeError(`no state icon shape ${shapeIndex}`);
  }
  const color = colorIndex ?? STATE_ICON_SHAPES[shapeIndex].defaultColor;
  if (!Number.isInteger(color) || color < 0 || color >= STATE_ICON_COLORS.length) {
    throw new RangeError(`no state icon colour ${color}`);
  }
  return 100 + shapeIndex * 10 + color;
}

/** Colour of a task in chat lists, from its state's icon code. */
export function colorsIcon(code: number | null | undefined): string {
  if (typeof code === 'number' && code >= 100) {
    const indices = indicesOf(code);
    return indices ? STATE_ICON_COLORS[indices[1]].hex : STATE_ICON_COLORS[0].hex;
  }
  if (typeof code === 'number' && Number.isInteger(code) && code >= 1 && code <= LEGACY_ICON_CHAT_COLORS.length) {
    return LEGACY_ICON_CHAT_COLORS[code - 1];
  }
  return FALLBACK_CHAT_COLOR;
}
