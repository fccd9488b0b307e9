import * as AvatarPrimitive from '@radix-ui/react-avatar';

export interface AvatarProps {
  src?: string | null;
  /** Shown as up to two initials while the picture loads or when there is none. */
  name: string;
  color?: string;
  size?: number;
}

export function initialsOf(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return '?';
  const letters = words.length === 1 ? words[0].slice(0, 2) : words[0][0] + words[words.length - 1][0];
  return letters.toUpperCase();
}

export function Avatar({ src, name, color, size = 28 }: AvatarProps) {
  return (
    <AvatarPrimitive.Root className="tsl-avatar" style={{ width: size, height: size, fontSize: size * 0.4 }}>
      {src ? <AvatarPrimitive.Image className="tsl-avatar__image" src={src} alt={name} /> : null}
      <AvatarPrimitive.Fallback className="tsl-avatar__fallback" style={color ? { background: color } : undefined}>
        {initialsOf(name)}
      </AvatarPrimitive.Fallback>
    </AvatarPrimitive.Root>
  );
}
