import { afterEach, describe, expect, it, vi } from 'vitest';
import { refreshToken } from './refresh-token';

function answering(body: unknown) {
  return vi.fn(async () => new Response(JSON.stringify(body), { headers: { 'content-type': 'application/json' } }));
}

describe('refreshToken', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('operations that expire together share one refresh, and a later expiry asks again', async () => {
    const fetch = answering({ data: { refreshToken: { token: 't', __typename: 'AuthPayload' } } });
    vi.stubGlobal('fetch', fetch);
    await Promise.all([refreshToken('http://api.test/'), refreshToken('http://api.test/'), refreshToken('http://api.test/')]);
    expect(fetch).toHaveBeenCalledTimes(1);
    await refreshToken('http://api.test/');
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it('a refused refresh fails every waiting operation and does not stick', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.stubGlobal('fetch', answering({ data: null, errors: [{ message: 'Invalid refresh token' }] }));
    const results = await Promise.allSettled([refreshToken('http://api.test/'), refreshToken('http://api.test/')]);
    expect(results.map((r) => r.status)).toEqual(['rejected', 'rejected']);
    const fetch = answering({ data: { refreshToken: { token: 't', __typename: 'AuthPayload' } } });
    vi.stubGlobal('fetch', fetch);
    await expect(refreshToken('http://api.test/')).resolves.toBeUndefined();
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
