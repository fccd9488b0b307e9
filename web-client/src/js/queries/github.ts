import { gql } from '@apollo/client';
import { GITHUB_INSTALLATION_SELECTION, GITHUB_LINK_SELECTION } from './selections';

export const GET_GITHUB_INSTALLATIONS = gql`
  query GetGithubInstallations {
    getGithubInstallations { ${GITHUB_INSTALLATION_SELECTION} }
  }
`;

export const LINK_GITHUB_INSTALLATION = gql`
  mutation LinkGithubInstallation($installationId: Int!) {
    linkGithubInstallation(installationId: $installationId) {
      id
      accountLogin
      targetType
    }
  }
`;

export const DISCONNECT_GITHUB_INSTALLATION = gql`
  mutation DisconnectGithubInstallation($installationId: Int!) {
    disconnectGithubInstallation(installationId: $installationId) {
      id
    }
  }
`;

export const UPDATE_GITHUB_INSTALLATION_SETTINGS = gql`
  mutation UpdateGithubInstallationSettings(
    $installationId: Int!
    $syncPrStatus: Boolean
    $autoLinkByTaskId: Boolean
    $createTasksFromIssues: Boolean
    $issuesProjectId: ID
  ) {
    updateGithubInstallationSettings(
      installationId: $installationId
      syncPrStatus: $syncPrStatus
      autoLinkByTaskId: $autoLinkByTaskId
      createTasksFromIssues: $createTasksFromIssues
      issuesProjectId: $issuesProjectId
    ) {
      id
      syncPrStatus
      autoLinkByTaskId
      createTasksFromIssues
      issuesProjectId
    }
  }
`;

export const LINK_GITHUB_PR = gql`
  mutation LinkGithubPR($taskId: ID!, $prUrl: String!) {
    linkGithubPR(taskId: $taskId, prUrl: $prUrl) { ${GITHUB_LINK_SELECTION} }
  }
`;

export const LINK_TASK_RESOURCE = gql`
  mutation LinkTaskResource($taskId: ID!, $url: String!) {
    linkTaskResource(taskId: $taskId, url: $url) { ${GITHUB_LINK_SELECTION} }
  }
`;

export const UNLINK_TASK_RESOURCE = gql`
  mutation UnlinkTaskResource($taskId: ID!, $resourceId: ID!) {
    unlinkTaskResource(taskId: $taskId, resourceId: $resourceId)
  }
`;

export const SUB_GITHUB_INSTALLATION = gql`
  subscription SubGithubInstallation {
    subGithubInstallation {
      ${GITHUB_INSTALLATION_SELECTION}
      installationId
      accountId
      createdAt
      updatedAt
    }
  }
`;
