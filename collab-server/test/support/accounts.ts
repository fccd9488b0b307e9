// People signed in to the real workspace server the way a browser is: GraphQL over HTTP with
// the session cookies the server sets. Sign-up codes are read from the server's outbox.
import type { WorkspaceServer } from './workspace-server.js';

export class Browser {
  readonly cookies = new Map<string, string>();

  constructor(private readonly workspace: WorkspaceServer) {}

  async gql(query: string, variables: Record<string, unknown> = {}): Promise<{ data?: Record<string, unknown>; error?: string }> {
    const res = await fetch(`${this.workspace.apiUrl}/`, {
      method: 'POST',
      headers: {
        'content-type': 'application/json',
        cookie: Array.from(this.cookies, ([name, value]) => `${name}=${value}`).join('; '),
      },
      body: JSON.stringify({ query, variables }),
    });
    for (const line of res.headers.getSetCookie()) {
      const [pair] = line.split(';');
      const eq = pair.indexOf('=');
      const name = pair.slice(0, eq);
      if (line.includes('Max-Age=0')) this.cookies.delete(name);
      else this.cookies.set(name, pair.slice(eq + 1));
    }
    const body = (await res.json()) as { data?: Record<string, unknown>; errors?: { message: string }[] };
    return { data: body.data, error: body.errors?.[0]?.message };
  }

  get accessToken(): string {
    const token = this.cookies.get('ws-access-token');
    if (!token) throw new Error('not signed in');
    return decodeURIComponent(token);
  }

  get user(): { id: string; teamId: string } {
    return JSON.parse(decodeURIComponent(this.cookies.get('user') ?? '{}')) as { id: string; teamId: string };
  }

  copy(): Browser {
    const other = new Browser(this.workspace);
    for (const [name, value] of this.cookies) other.cookies.set(name, value);
    return other;
  }
}

function expectNoError(answer: { error?: string }, what: string): void {
  if (answer.error) throw new Error(`${what}: ${answer.error}`);
}

// A new account, verified with the mailed code and signed in.
export async function person(workspace: WorkspaceServer, email: string, password = 'correct horse'): Promise<Browser> {
  const browser = new Browser(workspace);
  expectNoError(
    await browser.gql('mutation S($e:String,$p:String){setUserBasic(firstname:"A",lastname:"B",email:$e,password:$p){token}}', {
      e: email,
      p: password,
    }),
    'sign-up',
  );
  const mail = workspace.sql(`SELECT body FROM outbox WHERE recipient = '${email}' ORDER BY rowid DESC LIMIT 1;`);
  const code = /code is (\d{6})/.exec(mail)?.[1];
  if (!code) throw new Error(`no code mailed to ${email}`);
  expectNoError(await browser.gql('query V($e:String!,$c:String!){verifyAccountCode(email:$e,code:$c){token}}', { e: email, c: code }), 'verification');
  return browser;
}

export async function signIn(workspace: WorkspaceServer, email: string, password = 'correct horse'): Promise<Browser> {
  const browser = new Browser(workspace);
  expectNoError(await browser.gql('mutation L($e:String!,$p:String){login(email:$e,password:$p){token}}', { e: email, p: password }), 'sign-in');
  return browser;
}
