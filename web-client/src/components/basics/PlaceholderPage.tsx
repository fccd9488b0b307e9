import type { ReactNode } from 'react';
import { QvMark } from 'src/tessel/components/QvMark';
import './placeholder-page.css';

/** A page whose real content arrives with its own feature; it shows where the user is. */
export function PlaceholderPage({ title, children, testId }: { title: string; children?: ReactNode; testId?: string }) {
  return (
    <main className="qv-placeholder" data-testid={testId}>
      <div className="qv-placeholder__card">
        <QvMark size={40} />
        <h1 className="qv-placeholder__title">{title}</h1>
        {children}
      </div>
    </main>
  );
}
