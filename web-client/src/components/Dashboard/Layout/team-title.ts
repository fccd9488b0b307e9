/** The team's name, unless it still has the default one. */
export function teamTitle(name: string | null | undefined): string {
  return name && name !== 'app' ? name : 'Quorvane';
}
