/**
 * The raw value of one cookie of the page, or null when it is absent. The value is returned as
 * stored (not URI-decoded): the socket hands the `user` cookie on exactly as the server set it.
 */
export function getCookie(name: string, cookieString: string = document.cookie): string | null {
  for (const part of cookieString.split(';')) {
    const eq = part.indexOf('=');
    const key = (eq < 0 ? part : part.slice(0, eq)).trim();
    if (key === name) {
      return eq < 0 ? '' : part.slice(eq + 1).trim();
    }
  }
  return null;
}

/** Signed in means the server set the `user` cookie; nothing else is checked while routing. */
export function isSignedIn(): boolean {
  return getCookie('user') !== null;
}
