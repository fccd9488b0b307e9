/**
 * Named selections shared by the operations of the catalogue. They are plain
 * selection text (no fragments), so every document sent carries exactly these
 * fields. A nested record the views resolve from cached lists (users, spaces,
 * tags…) is selected by its id only.
 *
 * Optimistic results and cache writes must supply every field of the
 * selection the operation asks for; build them from these lists.
 */

export const SPACE_SELECTION = `
  id
  name
  isPersonal
  logo
  color
  position
  updated
  unread
  lastMessage
  createdAt
  deletedAt
  users { id isAuth }
`;

export const TASK_SELECTION = `
  id
  idCode
  name
  color
  positionSection
  positionDuedate
  positionAsignee
  userPosition
  updatedAt
  deadline
  parentTask { id name }
  sprint { id }
  tags { id }
  priority
  stateProject { id icon value }
  files { id }
  users { id }
  followers { id }
  project { id }
  completedAt
  recurrentFrequency
  recurrentAmount
  createdAt
  unread
  isTemplate
  deletedAt
`;

export const STATE_SELECTION = `
  id
  value
  position
  icon
`;

export const TAG_SELECTION = `
  id
  name
  color
  isSprint
  deletedAt
`;

export const DOCUMENT_SELECTION = `
  id
  title
  emoji
  cover
  shared
  description
  folder { id }
  project { id }
  updatedAt
  deletedAt
`;

export const FILE_SELECTION = `
  id
  name
  type
  shared
  size
  url
  base64
  duration
  location
  category
  folder { id }
  author { id }
  project { id }
  privat { id }
  task { id }
  meetingroom { id }
  report
  transcription
  createdAt
  deletedAt
`;

export const FOLDER_SELECTION = `
  id
  type
  name
  upfolder { id }
  project { id }
  deletedAt
`;

export const MESSAGE_SELECTION = `
  id
  body
  type
  author { id }
  file { id name base64 duration createdAt location size type }
  createdAt
  privat { id }
  project { id }
  task { id logo name color }
  meetingroom { id }
  entities { id type idMention start end label }
  reactions { id emoji user { id } }
  parent { id body author { id } }
  replies { id createdAt }
  deletedAt
`;

export const REACTION_SELECTION = `
  id
  emoji
  createdAt
  user { id }
  message { id }
  deletedAt
`;

/** A private conversation. */
export const CONVERSATION_SELECTION = `
  id
  logo
  name
  lastMessage
  updated
  unread
  users { id }
`;

export const EVENT_SELECTION = `
  id
  title
  description
  startDate
  endDate
  type
  recurring
  meet { id }
  author { id }
  usersInvited { id }
  usersAccepted { id }
  usersRejected { id }
  deletedAt
`;

export const TEAM_SELECTION = `
  id
  logo
  url
  name
  storage
  ambientAnswers
  brainMention
  reportsAi
  meetingAssistant
  onboarding {
    role
    teamSize
    workType
    currentTools
    interestedFeatures
    setupWorkspace
    configureWorkspace
    initialModal
    createdAt
    updatedAt
  }
  users { id }
  createdAt
`;

export const USER_SELECTION = `
  id
  email
  language
  theme
  settings { id name active }
  firstname
  lastname
  role
  profileImg
  logged
  login
  createdAt
  deviceId
  onboardingChecklist {
    learnBasics
    inviteTeam
    joinCommunity
    checkoutAiAgents
    askAiForHelp
    downloadApp
    personalizePlatform
    dismissed
  }
`;

export const MEETING_ROOM_SELECTION = `
  id
  name
  author { id }
  lastMessage
  updated
  unread
  createdAt
  updatedAt
`;

export const VIDEO_CALL_SELECTION = `
  id
  name
  createdAt
  updatedAt
  finishedAt
  ambientAnswers
  generateReport
  shouldRecord
  recordingStartedAt
  meetingroom { id }
  project { id }
  task { id }
  privat { id }
  meeting {
    meetingId
    externalMeetingId
    mediaRegion
    mediaPlacement {
      audioHostUrl
      screenDataUrl
      screenSharingUrl
      screenViewingUrl
      signalingUrl
      turnControlUrl
    }
  }
  attendee { attendeeId joinToken externalUserId }
  users { id }
`;

export const NOTIFICATION_SELECTION = `
  id
  type
  description
  read
  marked
  author { id }
  project { id }
  privat { id }
  task { id name }
  meetingroom { id }
  file { id name }
  doc { id title folder { id } }
  event { ${EVENT_SELECTION} }
  createdAt
`;

export const TIME_ENTRY_SELECTION = `
  id
  duration
  startTime
  description
  createdAt
  user { id }
`;

export const GITHUB_LINK_SELECTION = `
  id
  type
  githubId
  number
  title
  url
  branch
  state
  metadata
  createdAt
`;

export const GITHUB_INSTALLATION_SELECTION = `
  id
  accountLogin
  targetType
  syncPrStatus
  autoLinkByTaskId
  createTasksFromIssues
  issuesProjectId
  repositories { id fullName htmlUrl project { id name } }
`;

/** What a template hands on to the tasks made from it beyond the list fields. */
const TEMPLATE_TASK_EXTRAS = `
  cover
  length { minutes hours days weeks }
`;

export const TEMPLATE_SELECTION = `
  id
  name
  type
  createdAt
  updatedAt
  deletedAt
  tasks {
    ${TASK_SELECTION}
    ${TEMPLATE_TASK_EXTRAS}
    preview
    subtasks { ${TASK_SELECTION} }
  }
  docs { id title emoji }
  lists { id name color isSprint }
  spaces { id name color logo }
`;

export const DELETED_ITEM_SELECTION = `
  id
  type
  name
  deletedAt
  expiresAt
  project { id name color logo }
`;

/** A guest's request to enter a meeting room. */
export const INVITATION_SELECTION = `
  id
  name
  state
  createdAt
`;

export const AI_MESSAGE_SELECTION = `
  id
  body
  type
  createdAt
  spaceId
  category
  itemId
  action
`;

export const AI_CONVERSATION_SELECTION = `
  id
  name
  type
  createdAt
  lastMessage
`;

export const VERSION_SELECTION = `
  id
  createdAt
  kind
  authors { id firstname lastname profileImg }
`;

export const CALENDAR_SELECTION = `
  id
  synced { id }
  selected
  googleid
  summary
  description
  backgroundColor
`;

export const CALENDAR_ACCOUNT_SELECTION = `
  id
  email
  picture
  feature
  type
  active
`;
