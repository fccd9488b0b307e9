import { config } from 'src/utils/startup/config';
import { refreshToken } from 'src/utils/apollo/refresh-token';

/** What the assistant is asked; every field but `message` is optional. */
export interface BrainRequest {
  message: string;
  conversation?: string;
  spaceId?: string | null;
  category?: string | null;
  itemId?: string | null;
  action?: string | null;
  deepThiking?: boolean;
  context?: { blocks: unknown[]; title?: string };
}

export const RATE_LIMIT_MESSAGE = 'Rate limit exceeded. Please try again later.';
export const AUTH_FAILED_MESSAGE = 'Authentication failed. Please sign in again.';
const NETWORK_RETRIES = 3;
const RETRY_BASE_MS = 1000;

export interface FetchBrainDeps {
  fetch: typeof fetch;
  sleep: (ms: number) => Promise<void>;
  refresh: () => Promise<void>;
  signIn: () => void;
  rateLimited: (message: string) => void;
}

const defaultDeps: FetchBrainDeps = {
  fetch: (...args) => fetch(...args),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  refresh: () => refreshToken(),
  signIn: () => window.location.assign('/signin'),
  rateLimited: (message) => console.warn('Rate Limit Exceeded:', message),
};

async function rateLimitText(response: Response): Promise<string> {
  try {
    const body = (await response.json()) as { details?: { message?: unknown } };
    const message = body?.details?.message;
    return typeof message === 'string' && message ? message : RATE_LIMIT_MESSAGE;
  } catch {
    return 'Too many requests. Please try again later.';
  }
}

function isAbort(error: unknown, signal?: AbortSignal): boolean {
  return signal?.aborted === true || (error instanceof DOMException && error.name === 'AbortError');
}

/**
 * POSTs a question to the assistant with the session cookies. A rate limit is never retried;
 * an expired session is renewed once; a network failure is retried three times after 1, 2 and
 * 4 s; a cancelled request fails at once. Other statuses are the caller's to read.
 */
export async function fetchBrain(request: BrainRequest, signal?: AbortSignal, deps: Partial<FetchBrainDeps> = {}): Promise<Response> {
  const d = { ...defaultDeps, ...deps };
  const url = `${config.apiUrl}/api/brain`;
  let renewed = false;
  for (let attempt = 0; ; attempt += 1) {
    let response: Response;
    try {
      response = await d.fetch(url, {
        method: 'POST',
        credentials: 'include',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(request),
        signal,
      });
    } catch (error) {
      if (isAbort(error, signal) || attempt >= NETWORK_RETRIES) throw error;
      await d.sleep(RETRY_BASE_MS * 2 ** attempt);
      continue;
    }
    if (response.status === 429) {
      d.rateLimited(await rateLimitText(response));
      throw new Error(RATE_LIMIT_MESSAGE);
    }
    if (response.status === 401 && !renewed) {
      renewed = true;
      try {
        await d.refresh();
      } catch {
        d.signIn();
        throw new Error(AUTH_FAILED_MESSAGE);
      }
      attempt -= 1;
      continue;
    }
    return response;
  }
}
