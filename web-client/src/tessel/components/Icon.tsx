import type { LucideIcon } from 'lucide-react';

export interface IconProps {
  icon: LucideIcon;
  size?: number;
  color?: string;
  label?: string;
}

/** One look for every line icon: stroke width and size follow the kit, colour the token given. */
export function Icon({ icon: Glyph, size = 16, color, label }: IconProps) {
  return (
    <Glyph
      size={size}
      strokeWidth={1.75}
      color={color ?? 'currentColor'}
      aria-hidden={label ? undefined : true}
      aria-label={label}
      role={label ? 'img' : undefined}
    />
  );
}
