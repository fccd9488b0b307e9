import { User } from 'lucide-react';
import type { Project } from 'src/js/types';

/** A space's picture: its logo, the personal icon, or its first letter on its colour. */
export function SpaceBadge({ space, size = 20 }: { space: Pick<Project, 'name' | 'logo' | 'color' | 'isPersonal'>; size?: number }) {
  const style = { width: size, height: size, borderRadius: Math.round(size / 4), flexShrink: 0 } as const;
  if (space.isPersonal) {
    return (
      <span className="qv-space-badge qv-space-badge--personal" style={style} aria-hidden="true">
        <User size={Math.round(size * 0.65)} />
      </span>
    );
  }
  if (space.logo) return <img className="qv-space-badge" src={space.logo} alt="" style={{ ...style, objectFit: 'cover' }} />;
  return (
    <span className="qv-space-badge" style={{ ...style, background: space.color ?? '#9aafb4', fontSize: size * 0.55 }} aria-hidden="true">
      {(space.name ?? '?').trim().charAt(0).toUpperCase()}
    </span>
  );
}
