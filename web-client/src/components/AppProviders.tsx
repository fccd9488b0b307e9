import { ApolloProvider, type ApolloClient } from '@apollo/client';
import type { ReactNode } from 'react';
import { BrowserRouter } from 'react-router';
import { ErrorBoundary } from 'src/components/basics/ErrorBoundary';
import { QvLoading } from 'src/components/QvLoading/QvLoading';
import { ThemeProvider } from 'src/tessel/providers/ThemeProvider';
import { FeatureFlagProvider } from 'src/utils/startup/feature-flags';

/** Around every routed view, outermost first. */
export function AppProviders({ client, children }: { client: ApolloClient<unknown>; children: ReactNode }) {
  return (
    <ErrorBoundary>
      <BrowserRouter>
        <ApolloProvider client={client}>
          <ThemeProvider>
            <FeatureFlagProvider loading={<QvLoading />}>{children}</FeatureFlagProvider>
          </ThemeProvider>
        </ApolloProvider>
      </BrowserRouter>
    </ErrorBoundary>
  );
}
