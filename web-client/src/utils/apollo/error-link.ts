import { ApolloLink, Observable, type FetchResult, type Operation } from '@apollo/client';
import type { GraphQLFormattedError } from 'graphql';
import { isMeetingRoomPath, isMissingSessionMessage, isSessionMessage } from './session-messages';

export const TRANSIENT_RETRY_DELAY_MS = 500;

export interface ErrorLinkDeps {
  refreshToken: () => Promise<void>;
  /** Full page navigation to a path of this origin. */
  navigate: (path: string) => void;
  /** Shows a server message to the user. */
  toast: (message: string) => void;
  currentPath: () => string;
}

/** What to do with one response after its errors were looked at. */
type Plan = { kind: 'deliver' } | { kind: 'refresh' } | { kind: 'retryLater' };

const DELIVER: Plan = { kind: 'deliver' };

function isTransient(field: string | number | undefined, message: string): boolean {
  if (field === 'lastViewed' || field === 'getMessages' || field === 'getFolder') return true;
  return field === 'getTask' && (message.includes('Wrong Task') || message.includes('non-nullable'));
}

function planRefresh(operation: Operation): Plan {
  if (operation.getContext().didRefresh) return DELIVER;
  operation.setContext({ didRefresh: true });
  return { kind: 'refresh' };
}

const NOT_IMPLEMENTED = 'NOT_IMPLEMENTED';

function planForGraphQLErrors(
  errors: ReadonlyArray<GraphQLFormattedError>,
  operation: Operation,
  deps: ErrorLinkDeps,
): Plan {
  const onMeetingRoom = isMeetingRoomPath(deps.currentPath());
  for (const error of errors) {
    const message = typeof error.message === 'string' ? error.message : '';
    const field = error.path?.[0];
    if (onMeetingRoom && isSessionMessage(message)) continue;
    if (isMissingSessionMessage(message)) {
      deps.navigate('/signin');
      return DELIVER;
    }
    if (isSessionMessage(message)) return planRefresh(operation);
    // The documents view shows a deleted document itself.
    if (field === 'getWall' && message.includes('non-nullable')) continue;
    if (isTransient(field, message)) {
      if (operation.getContext().didRetryOnce) return DELIVER;
      operation.setContext({ didRetryOnce: true });
      return { kind: 'retryLater' };
    }
    if (operation.getContext().silentError) continue;
    // A feature the server has not built yet: the views that offer it say so where the user
    // asks for it, so loading a page does not toast it.
    if (error.extensions?.code === NOT_IMPLEMENTED) continue;
    deps.toast(message);
  }
  return DELIVER;
}

function graphQLErrorsOf(networkError: unknown): ReadonlyArray<GraphQLFormattedError> {
  const result = (networkError as { result?: { errors?: unknown } } | null)?.result;
  return result && Array.isArray(result.errors) ? (result.errors as GraphQLFormattedError[]) : [];
}

function planForNetworkError(networkError: unknown, operation: Operation, deps: ErrorLinkDeps): Plan {
  // A server that answers an HTTP error status may still carry GraphQL errors in its body.
  const fromBody = planForGraphQLErrors(graphQLErrorsOf(networkError), operation, deps);
  if (fromBody.kind !== 'deliver') return fromBody;
  if (isMeetingRoomPath(deps.currentPath())) return DELIVER;
  const message = (networkError as { message?: unknown } | null)?.message;
  const text = typeof message === 'string' ? message : '';
  if (isMissingSessionMessage(text)) {
    deps.navigate('/signin');
    return DELIVER;
  }
  if (isSessionMessage(text)) return planRefresh(operation);
  return DELIVER;
}

/**
 * First link of the chain: refreshes an expired session once per operation, retries a few
 * transient failures once, sends a lost session to sign-in and shows the rest as toasts. The
 * caller still receives every error that was not retried away.
 */
export function createErrorLink(deps: ErrorLinkDeps): ApolloLink {
  return new ApolloLink(
    (operation, forward) =>
      new Observable<FetchResult>((observer) => {
        let closed = false;
        let current: { unsubscribe(): void } | null = null;
        let timer: ReturnType<typeof setTimeout> | undefined;

        const startRetry = (plan: Plan, deliverOriginal: () => void) => {
          const ready =
            plan.kind === 'refresh'
              ? deps.refreshToken()
              : new Promise<void>((resolve) => {
                  timer = setTimeout(resolve, TRANSIENT_RETRY_DELAY_MS);
                });
          ready.then(
            () => {
              if (!closed) attempt();
            },
            (refreshError: unknown) => {
              const text = (refreshError as { message?: unknown } | null)?.message;
              if (typeof text === 'string' && text.includes('Invalid refresh token')) deps.navigate('/signin');
              if (!closed) deliverOriginal();
            },
          );
        };

        const attempt = () => {
          let handedOver = false;
          let mine: { unsubscribe(): void } | null = null;
          const handOver = (plan: Plan, deliverOriginal: () => void) => {
            handedOver = true;
            // Leave the answered attempt behind before the next one starts.
            const answered = mine;
            if (answered) queueMicrotask(() => answered.unsubscribe());
            startRetry(plan, deliverOriginal);
          };
          const subscription = forward(operation).subscribe({
            next: (result) => {
              if (handedOver || closed) return;
              const plan = result.errors?.length ? planForGraphQLErrors(result.errors, operation, deps) : DELIVER;
              if (plan.kind === 'deliver') {
                observer.next(result);
                return;
              }
              handOver(plan, () => {
                observer.next(result);
                observer.complete();
              });
            },
            error: (networkError: unknown) => {
              if (handedOver || closed) return;
              const plan = planForNetworkError(networkError, operation, deps);
              if (plan.kind === 'deliver') {
                observer.error(networkError);
                return;
              }
              handOver(plan, () => observer.error(networkError));
            },
            complete: () => {
              if (!handedOver && !closed) observer.complete();
            },
          });
          mine = subscription;
          if (handedOver) queueMicrotask(() => subscription.unsubscribe());
          else current = subscription;
        };

        attempt();
        return () => {
          closed = true;
          clearTimeout(timer);
          current?.unsubscribe();
        };
      }),
  );
}
