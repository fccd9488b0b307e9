// What must never reach the persisted copy of the cache: it lands in local storage in clear text
// and outlives the session.

/** Fields whose values are credentials wherever they appear. */
const SECRET_FIELDS = new Set(['joinToken', 'access_token']);

/** Root queries whose arguments and answers carry one-time codes and session tokens. */
const SECRET_ROOT_QUERIES = new Set(['verifyAccount', 'verifyAccountCode']);

/** A stored field name is the schema name, optionally followed by its arguments. */
function schemaName(storeFieldName: string): string {
  const cut = storeFieldName.search(/[(:]/);
  return cut < 0 ? storeFieldName : storeFieldName.slice(0, cut);
}

function scrub(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(scrub);
  if (value === null || typeof value !== 'object') return value;
  const out: Record<string, unknown> = {};
  for (const [key, inner] of Object.entries(value)) {
    if (SECRET_FIELDS.has(schemaName(key))) continue;
    out[key] = scrub(inner);
  }
  return out;
}

/**
 * Removes credentials from a serialized cache. Mutation answers are dropped whole: their stored
 * field names carry the mutation arguments, passwords included, and nothing reads them back.
 */
export function stripSecrets(serialized: string): string {
  const data = JSON.parse(serialized) as Record<string, unknown>;
  delete data.ROOT_MUTATION;
  const rootQuery = data.ROOT_QUERY;
  if (rootQuery && typeof rootQuery === 'object') {
    for (const key of Object.keys(rootQuery)) {
      if (SECRET_ROOT_QUERIES.has(schemaName(key))) delete (rootQuery as Record<string, unknown>)[key];
    }
  }
  return JSON.stringify(scrub(data));
}
