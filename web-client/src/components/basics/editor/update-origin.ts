// Updates are told apart by their transaction origin: those the provider applies came from
// other clients; everything else was made here. Version history relies on this.

export const SEED_ORIGIN = 'quorvane-seed';

export function isRemoteOrigin(origin: unknown, provider: unknown): boolean {
  return origin !== null && origin !== undefined && origin === provider;
}
