import { gql } from '@apollo/client';
import { TEAM_SELECTION } from './selections';

/** The current team. */
export const GET_TEAM = gql`
  query GetTeam {
    getTeam { ${TEAM_SELECTION} }
  }
`;

/** Every team of the user, open invitations included: the user is not among their `users` yet. */
export const GET_TEAMS = gql`
  query GetTeams {
    getTeams { ${TEAM_SELECTION} }
  }
`;

/** Branding of the team behind a shared item, for public pages. */
export const GET_TEAM_DATA = gql`
  query GetTeamData($file: ID, $doc: ID, $meetingroom: ID) {
    getTeamData(file: $file, doc: $doc, meetingroom: $meetingroom) {
      logo
      name
    }
  }
`;

export const SET_TEAM = gql`
  mutation SetTeam($name: String, $logo: String) {
    setTeam(name: $name, logo: $logo) { ${TEAM_SELECTION} }
  }
`;

export const UPDATE_TEAM = gql`
  mutation UpdateTeam(
    $team: ID!
    $logo: String
    $url: String
    $user: ID
    $kick: ID
    $name: String
    $type: String
    $ambientAnswers: Boolean
    $brainMention: Boolean
    $reportsAi: Boolean
    $meetingAssistant: Boolean
  ) {
    updateTeam(
      team: $team
      logo: $logo
      url: $url
      user: $user
      kick: $kick
      name: $name
      type: $type
      ambientAnswers: $ambientAnswers
      brainMention: $brainMention
      reportsAi: $reportsAi
      meetingAssistant: $meetingAssistant
    ) { ${TEAM_SELECTION} }
  }
`;

export const LEAVE_TEAM = gql`
  mutation LeaveTeam($team: ID!) {
    leaveTeam(team: $team) { ${TEAM_SELECTION} }
  }
`;

export const ADD_USER_TEAM = gql`
  mutation AddUserTeam($text: String, $email: String, $id: ID, $type: String) {
    addUserTeam(text: $text, email: $email, id: $id, type: $type) { ${TEAM_SELECTION} }
  }
`;

export const REMOVE_USER_TEAM = gql`
  mutation RemoveUserTeam($user: ID!, $team: ID!) {
    removeUserTeam(user: $user, team: $team) { ${TEAM_SELECTION} }
  }
`;

export const CONFIGURE_WORKSPACE = gql`
  mutation ConfigureWorkspace($team: ID!, $onboarding: TeamOnboardingInput!) {
    configureWorkspace(team: $team, onboarding: $onboarding) { ${TEAM_SELECTION} }
  }
`;

export const GET_STATS = gql`
  query GetStats {
    getStats {
      storage
      duration
      active
      away
    }
  }
`;

/** `invited` lets the cache keep a team whose invitation the user has not answered yet. */
export const SUB_TEAM = gql`
  subscription SubTeam($user: ID!) {
    subTeam(user: $user) {
      ${TEAM_SELECTION}
      invited { id }
    }
  }
`;
