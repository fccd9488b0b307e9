// A collaboration connection does not outlive the access it was admitted with: when a sign-in
// ends or loses the record's team, the workspace server says so on its feed and the service
// closes that sign-in's connections (4401 for an ended session, 4403 for lost access) and no
// others; what happened while the feed was down is caught when it opens again.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import * as Y from 'yjs';

import { syncStep1 } from '../src/messages.js';
import type { CollabServer } from '../src/server.js';
import { person, signIn, type Browser } from './support/accounts.js';
import { raw, until, type RawSocket } from './support/clients.js';
import { startCollab } from './support/collab.js';
import { WorkspaceServer } from './support/workspace-server.js';

let workspace: WorkspaceServer;
let collab: CollabServer | null = null;
const sockets: RawSocket[] = [];

beforeAll(async () => {
  workspace = await WorkspaceServer.start();
});
afterAll(async () => {
  await workspace?.dispose();
});
afterEach(async () => {
  for (const s of sockets.splice(0)) s.ws.terminate();
  await collab?.close();
  collab = null;
});

async function connect(port: number, token: string): Promise<RawSocket> {
  const s = await raw(port, `/collaboration/temp?token=${token}`);
  if (typeof s === 'number') throw new Error(`upgrade refused with ${s}`);
  sockets.push(s);
  return s;
}

// Whether the socket is still served: a synchronisation it asks for is answered. Every
// message already waiting is read first (the service's own greeting included).
async function served(s: RawSocket): Promise<boolean> {
  s.ws.send(syncStep1(new Y.Doc()));
  const answered = (async () => {
    for (;;) if ((await s.next()).type === 'update') return true;
  })();
  return Promise.race([answered, s.closed.then(() => false)]);
}

let people = 0;
async function victimInOwnersTeam(): Promise<{ victim: Browser; owner: Browser; email: string; team: string }> {
  people++;
  const owner = await person(workspace, `owner${people}@example.com`);
  const email = `victim${people}@example.com`;
  const victim = await person(workspace, email);
  const team = owner.user.teamId;
  workspace.sql(`INSERT INTO team_members (team_id, user_id, role, active) VALUES ('${team}', '${victim.user.id}', 'member', 1);
                 UPDATE users SET team_id = '${team}' WHERE id = '${victim.user.id}';`);
  // The token now names the owner's team.
  expect((await victim.gql('mutation{refreshToken{token}}')).error).toBeUndefined();
  expect(victim.user.teamId).toBe(team);
  return { victim, owner, email, team };
}

describe('access', () => {
  it('closes the connections of a sign-in that ends or loses the team, and only those', async () => {
    collab = await startCollab(workspace);
    const cases: [string, (p: Awaited<ReturnType<typeof victimInOwnersTeam>>) => Promise<unknown>, number][] = [
      ['signing out', ({ victim }) => victim.gql('mutation{logout}'), 4401],
      [
        'password changed on another device',
        async ({ email }) => {
          const other = await signIn(workspace, email);
          return other.gql('mutation E($id:ID!){ediUser(id:$id,password:"a new password",currentPassword:"correct horse"){id}}', { id: other.user.id });
        },
        4401,
      ],
      ['account removed', ({ victim }) => victim.gql('mutation{removeAccount(password:"correct horse")}'), 4401],
      [
        'removed from the team',
        ({ owner, victim, team }) =>
          owner.gql('mutation R($t:ID!,$u:ID!){removeUserTeam(team:$t,user:$u){id}}', { t: team, u: victim.user.id }),
        4403,
      ],
    ];
    for (const [name, end, code] of cases) {
      const p = await victimInOwnersTeam();
      const mine = await connect(collab.port, p.victim.accessToken);
      const bystander = await connect(collab.port, p.owner.accessToken);
      const answer = (await end(p)) as { error?: string };
      expect(answer.error, name).toBeUndefined();
      expect(await mine.closed, name).toBe(code);
      expect(await served(bystander), name).toBe(true);
    }
  });

  it('asks again about every connection when the feed opens after an outage', async () => {
    collab = await startCollab(workspace);
    const p = await victimInOwnersTeam();
    const s = await connect(collab.port, p.victim.accessToken);
    const bystander = await connect(collab.port, p.owner.accessToken);
    await workspace.stop();
    // Signed out while nobody could be told.
    workspace.sql(`UPDATE session_families SET revoked_at = 'now' WHERE user_id = '${p.victim.user.id}';`);
    await workspace.restart();
    expect(await s.closed).toBe(4401);
    await until(async () => (await p.owner.gql('{getUser{id}}')).error === undefined, 'the workspace server');
    expect(await served(bystander)).toBe(true);
  });
});
