/** The user's "darkmode" switch, or null when the user has none (the page keeps its theme). */
export function darkModeSetting(settings: readonly { name: string; active: boolean }[] | null | undefined): boolean | null {
  const setting = settings?.find((s) => s.name === 'darkmode');
  return setting ? setting.active : null;
}
