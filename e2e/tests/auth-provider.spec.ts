import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { createSign, generateKeyPairSync, type KeyObject } from 'node:crypto';
import type { AddressInfo } from 'node:net';
import { expect, test } from '@playwright/test';
import { BUILT_API, reachRealApi } from '../support/real-api';
import { startServers, type RunningServers } from '../support/servers';

// Google sign-in with the server's own credentials configured: the browser goes to the provider's
// pages (here a fake provider on loopback with the authorize page, token endpoint and keys of a
// real one) and back, and the server signs in the person its ID token names.
const CLIENT_ID = 'e2e-web-client';
const CLIENT_SECRET = 'e2e-secret';

interface FakeProvider {
  url: string;
  tokenRequests: number;
  close: () => Promise<void>;
}

const base64url = (data: string | Buffer) => Buffer.from(data).toString('base64url');

function idToken(key: KeyObject, claims: Record<string, unknown>): string {
  const signed = `${base64url(JSON.stringify({ alg: 'RS256', kid: 'e2e', typ: 'JWT' }))}.${base64url(JSON.stringify(claims))}`;
  return `${signed}.${createSign('RSA-SHA256').update(signed).sign(key).toString('base64url')}`;
}

async function readBody(request: IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString();
}

async function startFakeProvider(email: string): Promise<FakeProvider> {
  const { privateKey, publicKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
  const codes = new Map<string, { nonce: string; redirectUri: string }>();
  const provider = { url: '', tokenRequests: 0, close: async () => undefined } as FakeProvider;
  const server: Server = createServer(async (request: IncomingMessage, response: ServerResponse) => {
    const url = new URL(request.url ?? '/', provider.url);
    const json = (status: number, body: unknown) => {
      response.writeHead(status, { 'content-type': 'application/json' }).end(JSON.stringify(body));
    };
    if (url.pathname === '/keys') {
      json(200, { keys: [{ ...publicKey.export({ format: 'jwk' }), kid: 'e2e', alg: 'RS256', use: 'sig' }] });
    } else if (url.pathname === '/authorize') {
      const q = url.searchParams;
      if (q.get('client_id') !== CLIENT_ID || q.get('response_type') !== 'code' || !q.get('nonce')) return json(400, { error: 'invalid_request' });
      // The provider's consent page: one button, as the person confirms who they are.
      const code = `code-${codes.size + 1}`;
      codes.set(code, { nonce: q.get('nonce')!, redirectUri: q.get('redirect_uri')! });
      const back = `${q.get('redirect_uri')}?code=${code}&state=${encodeURIComponent(q.get('state') ?? '')}`;
      response
        .writeHead(200, { 'content-type': 'text/html' })
        .end(`<!doctype html><title>Fake provider</title><h1>Choose an account</h1><a href="${back}">${email}</a>`);
    } else if (url.pathname === '/token' && request.method === 'POST') {
      provider.tokenRequests += 1;
      const form = new URLSearchParams(await readBody(request));
      const issued = codes.get(form.get('code') ?? '');
      if (!issued || form.get('client_secret') !== CLIENT_SECRET || form.get('redirect_uri') !== issued.redirectUri) {
        return json(400, { error: 'invalid_grant' });
      }
      codes.delete(form.get('code')!);
      const now = Math.floor(Date.now() / 1000);
      json(200, {
        token_type: 'Bearer',
        id_token: idToken(privateKey, {
          iss: 'https://accounts.google.com', aud: CLIENT_ID, sub: 'e2e-sub', email, email_verified: true,
          given_name: 'Pia', family_name: 'Lund', iat: now, exp: now + 300, nonce: issued.nonce,
        }),
      });
    } else {
      json(404, { error: 'not found' });
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  provider.url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  provider.close = () => new Promise((resolve) => server.close(() => resolve()));
  return provider;
}

const email = `pia.${Date.now()}@example.com`;
let provider: FakeProvider;
let servers: RunningServers;

test.beforeAll(async () => {
  provider = await startFakeProvider(email);
  servers = await startServers({
    serverArgs: [
      '--google-client-id', CLIENT_ID, '--google-client-secret', CLIENT_SECRET,
      '--google-authorize-url', `${provider.url}/authorize`, '--google-token-url', `${provider.url}/token`,
      '--google-jwks-url', `${provider.url}/keys`,
    ],
  });
});
test.afterAll(async () => {
  await servers?.stop();
  await provider?.close();
});

test("with Google's credentials configured, sign-in runs through the provider's own pages and lands on the dashboard", async ({ page, context }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await reachRealApi(context, { sockets: false, apiUrl: servers.apiUrl });
  // The start answers with a redirect the browser must follow itself (with its cookies).
  await context.route(`${BUILT_API}/api/oauth/**`, async (route) => {
    const response = await route.fetch({ url: route.request().url().replace(BUILT_API, servers.apiUrl), maxRedirects: 0 });
    await route.fulfill({ response });
  });

  await page.goto(`${servers.webUrl}/signin`);
  await page.waitForLoadState('networkidle');
  await page.getByRole('button', { name: 'Continue with Google' }).click();
  // The provider's page, not the server's stand-in.
  await expect(page).toHaveURL(new RegExp(`^${provider.url}/authorize\\?`));
  const asked = new URL(page.url()).searchParams;
  expect(asked.get('redirect_uri')).toBe(`${servers.apiUrl}/api/oauth/google/callback`);
  expect(asked.get('state')).toBeTruthy();
  expect(asked.get('nonce')).toBeTruthy();
  expect(asked.get('client_secret')).toBeNull();
  await page.getByRole('link', { name: email }).click();

  await expect(page).toHaveURL(new RegExp(`^${servers.webUrl}/overview$`));
  await expect(page.getByTestId('dashboard-layout')).toBeVisible();
  const user = (await context.cookies()).find((c) => c.name === 'user');
  expect(JSON.parse(decodeURIComponent(user!.value)).email).toBe(email);
  expect((await context.cookies()).map((c) => c.name)).not.toContain('qv-oauth-nonce');
  expect(provider.tokenRequests).toBe(1);
  expect(errors).toEqual([]);
});
