interface WithMembers {
  users?: ReadonlyArray<{ id: string }> | null;
}

const listsUser = (team: WithMembers, id: string) => Array.isArray(team.users) && team.users.some((u) => u.id === id);

/**
 * Of the user's teams (`getTeams`), one whose invitation they have not answered: the server
 * lists such a team without them among its active `users`.
 */
export function isOpenInvitation(team: WithMembers, userId: string | null | undefined): boolean {
  return Boolean(userId) && Array.isArray(team.users) && !listsUser(team, userId!);
}

/** A team the user can work in and switch to; a team whose members are not known counts. */
export function isJoinedTeam(team: WithMembers, userId: string | null | undefined): boolean {
  return !isOpenInvitation(team, userId);
}
