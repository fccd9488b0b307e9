// Test-only: renders an auth view with a recording GraphQL link, the interface kit and a router.
import { ApolloClient, ApolloLink, ApolloProvider, InMemoryCache, Observable, type FetchResult, type Operation } from '@apollo/client';
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { ThemeProvider } from 'src/tessel/providers/ThemeProvider';

export interface SentOperation {
  name: string;
  variables: Record<string, unknown>;
}

export type Responder = (operation: SentOperation) => FetchResult | Error | Promise<FetchResult | Error>;

export function recordingClient(respond: Responder) {
  const sent: SentOperation[] = [];
  const link = new ApolloLink(
    (operation: Operation) =>
      new Observable<FetchResult>((observer) => {
        const entry = { name: operation.operationName, variables: operation.variables };
        sent.push(entry);
        void Promise.resolve(respond(entry)).then((answer) => {
          if (answer instanceof Error) observer.error(answer);
          else {
            observer.next(answer);
            observer.complete();
          }
        });
      }),
  );
  const client = new ApolloClient({ link, cache: new InMemoryCache({ addTypename: false }) });
  return { client, sent };
}

function Where() {
  const { pathname, search } = useLocation();
  return <div data-testid="where">{pathname + search}</div>;
}

/** `address` is both the router's entry and the page's address (views read link values from it). */
export function renderAuthView(view: ReactNode, { route, address, respond }: { route: string; address: string; respond: Responder }) {
  window.history.replaceState(null, '', address);
  const { client, sent } = recordingClient(respond);
  const rendered = render(
    <MemoryRouter initialEntries={[address]}>
      <ApolloProvider client={client}>
        <ThemeProvider>
          <Routes>
            <Route path={route} element={view} />
            <Route path="*" element={null} />
          </Routes>
          <Where />
        </ThemeProvider>
      </ApolloProvider>
    </MemoryRouter>,
  );
  return { ...rendered, sent, client };
}

export const graphQLError = (message: string): FetchResult => ({ data: null, errors: [{ message } as never] });
