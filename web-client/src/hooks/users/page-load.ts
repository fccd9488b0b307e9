// Every change of session ends in a full page load, so the GraphQL client and its cache are
// rebuilt with the new session. One place for it keeps tests free of real navigation.

export function loadPage(address: string): void {
  window.location.assign(address);
}

/** Removes single-use values (link tokens) from the address bar without a page load. */
export function stripQueryParams(names: readonly string[]): void {
  const address = new URL(window.location.href);
  let changed = false;
  for (const name of names) {
    if (address.searchParams.has(name)) {
      address.searchParams.delete(name);
      changed = true;
    }
  }
  if (changed) window.history.replaceState(window.history.state, '', address.pathname + address.search + address.hash);
}
