import type { ReactNode } from 'react';
import { QvMark } from 'src/tessel';
import './auth.css';

export function AuthLayout({ title, children, testId }: { title: string; children?: ReactNode; testId?: string }) {
  return (
    <main className="qv-auth" data-testid={testId}>
      <div className="qv-auth__card">
        <div className="qv-auth__head">
          <QvMark size={40} />
          <h1 className="qv-auth__title">{title}</h1>
        </div>
        {children}
      </div>
    </main>
  );
}
