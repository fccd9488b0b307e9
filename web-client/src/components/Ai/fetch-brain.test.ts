import { describe, expect, it, vi } from 'vitest';
import { AUTH_FAILED_MESSAGE, fetchBrain, RATE_LIMIT_MESSAGE } from './fetch-brain';

function deps(responses: (Response | Error | DOMException)[]) {
  const queue = [...responses];
  return {
    fetch: vi.fn(async () => {
      const next = queue.shift();
      if (!(next instanceof Response)) throw next;
      return next;
    }),
    sleep: vi.fn(async (_ms: number) => {}),
    refresh: vi.fn(async () => {}),
    signIn: vi.fn(),
    rateLimited: vi.fn(),
  };
}

describe('fetchBrain', () => {
  it('sends the question as JSON with the session cookies', async () => {
    const d = deps([new Response('data: "x"\n')]);
    await fetchBrain({ message: 'Hi', action: 'summarize', itemId: 'd1' }, undefined, d);
    const [url, init] = d.fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url.endsWith('/api/brain')).toBe(true);
    expect(init).toMatchObject({ method: 'POST', credentials: 'include' });
    expect(JSON.parse(init.body as string)).toEqual({ message: 'Hi', action: 'summarize', itemId: 'd1' });
  });

  it('never retries a rate limit and shows the server message', async () => {
    const d = deps([new Response(JSON.stringify({ details: { message: 'Slow down' } }), { status: 429 })]);
    await expect(fetchBrain({ message: 'Hi' }, undefined, d)).rejects.toThrow(RATE_LIMIT_MESSAGE);
    expect(d.fetch).toHaveBeenCalledTimes(1);
    expect(d.rateLimited).toHaveBeenCalledWith('Slow down');
  });

  it('retries a network failure three times after 1, 2 and 4 seconds, then raises the last error', async () => {
    const d = deps([new TypeError('a'), new TypeError('b'), new TypeError('c'), new TypeError('last')]);
    await expect(fetchBrain({ message: 'Hi' }, undefined, d)).rejects.toThrow('last');
    expect(d.sleep.mock.calls.map((c) => c[0])).toEqual([1000, 2000, 4000]);
  });

  it('does not retry a cancelled request', async () => {
    const controller = new AbortController();
    controller.abort();
    const d = deps([new DOMException('aborted', 'AbortError')]);
    await expect(fetchBrain({ message: 'Hi' }, controller.signal, d)).rejects.toThrow();
    expect(d.fetch).toHaveBeenCalledTimes(1);
    expect(d.sleep).not.toHaveBeenCalled();
  });

  it('renews an expired session once, and sends the person to sign in when that fails', async () => {
    const ok = deps([new Response('', { status: 401 }), new Response('data: "x"\n')]);
    expect((await fetchBrain({ message: 'Hi' }, undefined, ok)).status).toBe(200);
    expect(ok.refresh).toHaveBeenCalledTimes(1);

    const failing = deps([new Response('', { status: 401 })]);
    failing.refresh.mockRejectedValueOnce(new Error('gone'));
    await expect(fetchBrain({ message: 'Hi' }, undefined, failing)).rejects.toThrow(AUTH_FAILED_MESSAGE);
    expect(failing.signIn).toHaveBeenCalled();
  });
});
