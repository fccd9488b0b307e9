// The randomized editing session shared by the convergence tests: editors type, delete, set
// map keys, drop off and come back; hooks at chosen steps restart services. Returns the
// editors once every one of them holds the same document.
import * as Y from 'yjs';
import type { WebsocketProvider } from 'y-websocket';

import { provider, synced, until } from './clients.js';

export function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Map contents in a fixed key order: each replica may list its keys in another order.
export function mapText(doc: Y.Doc): string {
  return JSON.stringify(Object.entries(doc.getMap('m').toJSON()).sort(([a], [b]) => a.localeCompare(b)));
}

function edit(doc: Y.Doc, random: () => number, step: number): void {
  const text = doc.getText('t');
  const roll = random();
  if (roll < 0.55 || text.length === 0) {
    text.insert(Math.floor(random() * (text.length + 1)), `${step}${'abc'[Math.floor(random() * 3)]}`);
  } else if (roll < 0.85) {
    const at = Math.floor(random() * text.length);
    text.delete(at, Math.min(text.length - at, 1 + Math.floor(random() * 3)));
  } else {
    doc.getMap('m').set(`k${Math.floor(random() * 5)}`, step);
  }
}

export interface Session {
  port: number;
  room: string;
  tokens: string[];
  steps: number;
  // Runs before the given step (restarts and the like).
  at?: Record<number, () => Promise<void>>;
}

export async function editRandomly(session: Session): Promise<WebsocketProvider[]> {
  const seed = Number(process.env.QV_CONVERGENCE_SEED ?? Math.floor(Math.random() * 2 ** 31));
  console.log(`convergence seed ${seed}`);
  const random = mulberry32(seed);
  const editors = session.tokens.map((token) => provider(session.port, session.room, token));
  try {
    await Promise.all(editors.map(synced));
    for (let step = 0; step < session.steps; step++) {
      await session.at?.[step]?.();
      const editor = editors[Math.floor(random() * editors.length)];
      const roll = random();
      if (roll < 0.08 && editor.shouldConnect) editor.disconnect();
      else if (roll < 0.16 && !editor.shouldConnect) editor.connect();
      else edit(editor.doc, random, step);
      if (random() < 0.3) await new Promise((r) => setTimeout(r, Math.floor(random() * 15)));
    }
    for (const editor of editors) if (!editor.shouldConnect) editor.connect();
    const first = editors[0].doc;
    await until(
      () =>
        editors.every(
          (e) => e.synced && e.doc.getText('t').toString() === first.getText('t').toString() && mapText(e.doc) === mapText(first),
        ),
      'every editor to hold the same document',
      30_000,
    );
    return editors;
  } catch (error) {
    for (const editor of editors) editor.destroy();
    throw error;
  }
}
