import { Component, type ErrorInfo, type ReactNode } from 'react';
import { i18n } from 'src/utils/startup/i18n';
import { PlainButton } from 'src/tessel';

interface State {
  error: Error | null;
}

/**
 * Catches render failures of everything inside it. A failed chunk load asks for a reload (the
 * old deployment's chunks are gone); anything else may be tried again.
 */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  override componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error('Render failed:', error, info.componentStack);
  }

  override render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    const message = error.message || i18n.t('errors.unknown');
    const chunkFailure = message.includes('Failed to fetch dynamically imported module');
    return (
      <div role="alert" className="qv-error-fallback">
        <p>{i18n.t('errors.occurred', { message })}</p>
        <PlainButton
          type="button"
          onClick={() => (chunkFailure ? window.location.reload() : this.setState({ error: null }))}
        >
          {chunkFailure ? i18n.t('errors.reload') : i18n.t('errors.tryAgain')}
        </PlainButton>
      </div>
    );
  }
}
