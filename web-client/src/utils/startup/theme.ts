import type { ThemeName } from 'src/tessel/themes/colors';

export const DARK_MODE_KEY = 'darkmode';

/** Sign-in and sign-up pages are always light; elsewhere the saved choice applies. */
export function initialTheme(path: string, storage: Pick<Storage, 'getItem'> = window.localStorage): ThemeName {
  if (path.startsWith('/signin') || path.startsWith('/signup')) return 'light';
  try {
    return storage.getItem(DARK_MODE_KEY) === 'true' ? 'dark' : 'light';
  } catch {
    return 'light';
  }
}

/** Runs before the first render so the first paint already has the right colours. */
export function applyInitialTheme(path: string = window.location.pathname): void {
  document.documentElement.setAttribute('data-theme', initialTheme(path));
}
