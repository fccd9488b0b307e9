import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { Icon } from 'src/tessel';

/** A section with nothing to show yet says so plainly. */
export function EmptyState({ icon, title, text, children }: { icon: LucideIcon; title: string; text?: string; children?: ReactNode }) {
  return (
    <div className="qv-empty">
      <span className="qv-empty__icon">
        <Icon icon={icon} size={28} />
      </span>
      <h2 className="qv-empty__title">{title}</h2>
      {text ? <p className="qv-empty__text">{text}</p> : null}
      {children}
    </div>
  );
}

/** A placeholder shape while a section's code loads. */
export function Skeleton({ rows = 4 }: { rows?: number }) {
  return (
    <div className="qv-mainscreen" aria-busy="true">
      {Array.from({ length: rows }, (_, i) => (
        <div key={i} className="qv-skeleton" style={{ width: `${90 - i * 12}%` }} />
      ))}
    </div>
  );
}
