import { gql } from '@apollo/client';
import { GITHUB_LINK_SELECTION, TASK_SELECTION, TIME_ENTRY_SELECTION } from './selections';

/**
 * The browser's IANA time zone, or undefined when the runtime names none that
 * could be written into a query. The server places the due-date categories'
 * midnights in it (UTC when absent).
 */
export function browserTimeZone(): string | undefined {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    return typeof zone === 'string' && /^[A-Za-z0-9_+\-/]{1,64}$/.test(zone) ? zone : undefined;
  } catch {
    return undefined;
  }
}

// A default of the variable rather than an argument at each call site, so that every
// GetTasksNew (prefetch, mentions and templates included) asks in the user's zone. The cache
// keys the lists without it (field policy of getTasksNew), so a zone change never duplicates them.
const zone = browserTimeZone();
const timeZoneVariable = zone ? `$timeZone: String = "${zone}"` : '$timeZone: String';

/**
 * Task lists of the boards and lists (operation `GetTasksNew`). Pages with
 * `first` and `skip`; `timeZone` only places the due-date categories; every
 * other argument identifies the cached list.
 */
export const GET_TASKS = gql`
  query GetTasksNew(
    ${timeZoneVariable}
    $project: ID
    $stateProject: ID
    $assignees: [ID]
    $duedate: String
    $first: Int
    $skip: Int
    $sort: String
    $sortDirection: String
    $name: String
  ) {
    getTasksNew(
      project: $project
      stateProject: $stateProject
      assignees: $assignees
      duedate: $duedate
      first: $first
      skip: $skip
      sort: $sort
      sortDirection: $sortDirection
      name: $name
      timeZone: $timeZone
    ) { ${TASK_SELECTION} }
  }
`;

/** The tasks that have a chat: a list of its own in the cache, told apart by `onlyChat`. */
export const GET_TASKS_CHAT = gql`
  query GetTasksChat {
    getTasksNew(onlyChat: true) {
      id
      name
      cover
      color
      unread
      updated
      lastMessage
      createdAt
      stateProject { icon }
      project { id }
    }
  }
`;

export const GET_TASK = gql`
  query GetTask($id: ID!) {
    getTask(id: $id) {
      ${TASK_SELECTION}
      preview
      length { minutes hours days weeks }
      cover
      logo
      author { id }
      trackingTimes { ${TIME_ENTRY_SELECTION} }
      totalTrackedTime
      githubLinks { ${GITHUB_LINK_SELECTION} }
    }
  }
`;

/** `id` is the client's id for the new task (`generateCuid`); the server keeps it. */
export const SET_TASK = gql`
  mutation SetTask(
    $id: ID
    $isTemplate: Boolean
    $stateProject: ID
    $name: String!
    $yjsState: Uint8Array
    $project: ID
    $color: String
    $sprint: ID
    $users: [ID!]
    $logo: String
    $cover: String
    $length: LengthInput
    $files: [ID]
    $deadline: DateTime
    $priority: Int
    $tags: [ID]
    $parentTask: ID
    $positionSection: Float
    $positionAsignee: Float
    $positionDuedate: Float
    $recurrentFrequency: String
    $recurrentAmount: Int
  ) {
    setTask(
      id: $id
      isTemplate: $isTemplate
      stateProject: $stateProject
      name: $name
      yjsState: $yjsState
      project: $project
      color: $color
      sprint: $sprint
      users: $users
      logo: $logo
      cover: $cover
      length: $length
      files: $files
      deadline: $deadline
      priority: $priority
      tags: $tags
      parentTask: $parentTask
      positionSection: $positionSection
      positionAsignee: $positionAsignee
      positionDuedate: $positionDuedate
      recurrentFrequency: $recurrentFrequency
      recurrentAmount: $recurrentAmount
    ) { ${TASK_SELECTION} }
  }
`;

export const EDI_TASK = gql`
  mutation EdiTask(
    $id: ID!
    $stateProject: ID
    $name: String
    $color: String
    $project: ID
    $newproject: ID
    $users: [ID]
    $logo: String
    $cover: String
    $length: LengthInput
    $deadline: DateTime
    $priority: Int
    $positionSection: Float
    $positionAsignee: Float
    $positionDuedate: Float
    $files: [ID]
    $tags: [ID]
    $sprint: ID
    $parentTask: ID
    $recurrentFrequency: String
    $recurrentAmount: Int
  ) {
    ediTask(
      id: $id
      stateProject: $stateProject
      name: $name
      color: $color
      project: $project
      newproject: $newproject
      users: $users
      logo: $logo
      cover: $cover
      length: $length
      deadline: $deadline
      priority: $priority
      positionSection: $positionSection
      positionAsignee: $positionAsignee
      positionDuedate: $positionDuedate
      files: $files
      tags: $tags
      sprint: $sprint
      parentTask: $parentTask
      recurrentFrequency: $recurrentFrequency
      recurrentAmount: $recurrentAmount
    ) { ${TASK_SELECTION} }
  }
`;

export const DEL_TASK = gql`
  mutation DelTask($task: ID!, $delSubtasks: Boolean) {
    delTask(task: $task, delSubtasks: $delSubtasks) {
      id
    }
  }
`;

/** `id` is the copy's client id, `task` the source. */
export const DUPLICATE_TASK = gql`
  mutation DuplicateTask($id: ID, $task: ID!) {
    duplicateTask(id: $id, task: $task) { ${TASK_SELECTION} }
  }
`;

export const FOLLOW_TASK = gql`
  mutation FollowTask($task: ID!) {
    followTask(task: $task) { ${TASK_SELECTION} }
  }
`;

export const UNFOLLOW_TASK = gql`
  mutation UnfollowTask($task: ID!) {
    unfollowTask(task: $task) { ${TASK_SELECTION} }
  }
`;

export const UPDATE_SUBTASK_POSITION = gql`
  mutation UpdateSubtaskPosition($task: ID!, $position: Float!) {
    updateSubtaskPosition(task: $task, position: $position)
  }
`;

export const ADD_TIME_ENTRY = gql`
  mutation AddTimeEntry(
    $task: ID!
    $duration: Int!
    $description: String
    $startTime: DateTime!
    $id: ID!
  ) {
    addTimeEntry(
      task: $task
      duration: $duration
      description: $description
      startTime: $startTime
      id: $id
    ) { ${TIME_ENTRY_SELECTION} }
  }
`;

export const REMOVE_TIME_ENTRY = gql`
  mutation RemoveTimeEntry($id: ID!) {
    removeTimeEntry(id: $id) {
      id
    }
  }
`;

export const GET_REPORT = gql`
  query GetReport($projects: [ID], $startdate: String, $enddate: String) {
    getReport(projects: $projects, startdate: $startdate, enddate: $enddate) {
      teamTasks {
        id
        author { id }
        users { id }
        deadline
        createdAt
        updatedAt
        stateProject { id position icon value }
      }
    }
  }
`;

export const SUB_TASK = gql`
  subscription SubTask($team: ID!) {
    subTask(team: $team) { ${TASK_SELECTION} }
  }
`;
