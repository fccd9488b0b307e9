import { teamOverviewAddress } from 'src/utils/helpers/team-address';

/**
 * Where the page goes after a switch of team or of sub-domain: the team's overview, the current
 * category after it when there is one, and the current query string.
 */
export function teamSwitchAddress(
  team: { url?: string | null },
  category: string | null | undefined,
  search: string = window.location.search,
): string {
  const base = teamOverviewAddress(team);
  return `${base}${category ? `/${category}` : ''}${search}`;
}
