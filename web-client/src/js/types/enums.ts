/**
 * Closed value sets of the workspace records, with the display data the
 * client attaches to them. Values are wire format.
 */

// --- Tasks -----------------------------------------------------------------

/** Task priority: 0 low, 1 normal, 2 high, 3 urgent; null means none. */
export type Priority = 0 | 1 | 2 | 3;

export interface PriorityInfo {
  value: Priority | null;
  name: 'Low' | 'Normal' | 'High' | 'Urgent' | 'No priority';
  flag: 'blue' | 'green' | 'yellow' | 'red' | 'charcoal';
  /** Key of the list filter; none for "no priority". */
  filterKey: 'low' | 'normal' | 'high' | 'urgent' | null;
}

export const PRIORITIES: readonly PriorityInfo[] = [
  { value: 0, name: 'Low', flag: 'blue', filterKey: 'low' },
  { value: 1, name: 'Normal', flag: 'green', filterKey: 'normal' },
  { value: 2, name: 'High', flag: 'yellow', filterKey: 'high' },
  { value: 3, name: 'Urgent', flag: 'red', filterKey: 'urgent' },
  { value: null, name: 'No priority', flag: 'charcoal', filterKey: null },
];

/** Ordering by priority counts a task without one as normal. */
export const PRIORITY_SORT_DEFAULT: Priority = 1;

/** Repetition unit of a task; null when it does not repeat. */
export type TaskRecurrence = 'days' | 'Weekly' | 'Monthly' | 'Yearly';

/** Due-date category of a task (columns of the due-date board). */
export type DueDateCategory = 'unassigned' | 'overdue' | 'today' | 'next7days' | 'later';

/** The task query's `duedate` argument: a category, or recently touched tasks. */
export type DuedateArgument = DueDateCategory | 'recently';

/** Grouping of a task board and the position field that orders each column. */
export type TaskGrouping = 'section' | 'assignee' | 'duedate';

export const POSITION_FIELD = {
  section: 'positionSection',
  assignee: 'positionAsignee',
  duedate: 'positionDuedate',
} as const satisfies Record<TaskGrouping, string>;

export type PositionTask = (typeof POSITION_FIELD)[TaskGrouping];

/** State names that mark a finishing state, compared trimmed and in lower case. */
export const DONE_STATE_NAMES: readonly string[] = ['completed', 'complete', 'done', 'finished', 'closed'];

export const DEFAULT_TASK_COLOR = '#D5E1E4';

// --- State icons -----------------------------------------------------------

export interface IconColor {
  hex: string;
  label: 'Grey' | 'Blue' | 'Green' | 'Yellow' | 'Red';
}

/** Colours of state icons, in index order. */
export const STATE_ICON_COLORS: readonly IconColor[] = [
  { hex: '#9aafb4', label: 'Grey' },
  { hex: '#47a1ed', label: 'Blue' },
  { hex: '#05d677', label: 'Green' },
  { hex: '#fcb504', label: 'Yellow' },
  { hex: '#ff3d67', label: 'Red' },
];

export type IconShape = 'empty' | 'half' | 'filled' | 'done' | 'canceled';

export interface IconShapeInfo {
  shape: IconShape;
  label: 'Empty' | 'In progress' | 'Filled' | 'Done' | 'Canceled';
  /** Colour index used when the user picks the shape without a colour. */
  defaultColor: number;
}

/** Shapes of state icons, in index order. */
export const STATE_ICON_SHAPES: readonly IconShapeInfo[] = [
  { shape: 'empty', label: 'Empty', defaultColor: 0 },
  { shape: 'half', label: 'In progress', defaultColor: 3 },
  { shape: 'filled', label: 'Filled', defaultColor: 2 },
  { shape: 'done', label: 'Done', defaultColor: 2 },
  { shape: 'canceled', label: 'Canceled', defaultColor: 0 },
];

/** Older icon codes 1 to 12: [shape index, colour index]. */
export const LEGACY_STATE_ICONS: Readonly<Record<number, readonly [number, number]>> = {
  1: [0, 0],
  2: [1, 1],
  3: [1, 3],
  4: [3, 2],
  5: [3, 1],
  6: [0, 0],
  7: [2, 2],
  8: [2, 1],
  9: [4, 0],
  10: [2, 4],
  11: [3, 3],
  12: [3, 1],
};

/** The code every unknown or missing icon reads as (an empty grey circle). */
export const FALLBACK_STATE_ICON = 6;

/** Chat-list colours of the older icon codes 1 to 12 (code 1 first). */
export const LEGACY_ICON_CHAT_COLORS: readonly string[] = [
  '#fb8c72',
  '#0ac9ef',
  '#fcb504',
  '#05d677',
  '#d867c7',
  '#d5e1e4',
  '#05d6a2',
  '#47a1ed',
  '#9aafb4',
  '#ff3d67',
  '#ffcc4c',
  '#1b79df',
];

export const FALLBACK_CHAT_COLOR = '#d5e1e4';

// --- Spaces and tags -------------------------------------------------------

/** A new space takes one of these at random. */
export const SPACE_COLORS: readonly string[] = [
  '#FB8C72',
  '#34D7F8',
  '#D867C7',
  '#FBD067',
  '#47A1ED',
  '#4ED297',
  '#D5E1E4',
];

export interface TagColor {
  background: string;
  text: string;
}

/** A new tag takes one of these at random; the text colour is paired by index. */
export const TAG_COLORS: readonly TagColor[] = [
  { background: '#EEEBFF', text: '#3251DF' },
  { background: '#EBF6FF', text: '#3290DF' },
  { background: '#E6F7E6', text: '#388E3C' },
  { background: '#FFE6E6', text: '#DF3290' },
  { background: '#FFEDE6', text: '#DF325D' },
  { background: '#FFFFE6', text: '#DF9032' },
  { background: '#F2E6FF', text: '#9032DF' },
  { background: '#FFE6F2', text: '#DF3290' },
  { background: '#E6E6E6', text: '#5DDF32' },
  { background: '#E6F2FF', text: '#3290DF' },
  { background: '#E6FFE6', text: '#1B5E20' },
  { background: '#FFF5E6', text: '#DF5D32' },
];

/** Text colour of a tag whose colour is not one of `TAG_COLORS`. */
export const TAG_FALLBACK_TEXT_COLOR = '#09323Ade';

// --- Messages and chats ----------------------------------------------------

/** `Activity` and `videoactivity` are system lines: never unread, never a chat's last message. */
export type MessageType = 'text' | 'file' | 'recording' | 'Activity' | 'videoactivity' | 'ai' | 'user';

export const SYSTEM_MESSAGE_TYPES: readonly MessageType[] = ['Activity', 'videoactivity'];

/** Kinds of chat rows. */
export type ChatKind = 'task' | 'space' | 'private' | 'ai' | 'meetingroom' | 'project';

/** The variable that carries a chat's id in message operations. */
export type ChatScopeVariable = 'project' | 'task' | 'privat' | 'ai' | 'meetingroom';

export const CHAT_SCOPE_VARIABLE = {
  space: 'project',
  project: 'project',
  task: 'task',
  private: 'privat',
  ai: 'ai',
  meetingroom: 'meetingroom',
} as const satisfies Record<ChatKind, ChatScopeVariable>;

// --- Other records ---------------------------------------------------------

export type EventKind = 'Event' | 'Meeting';

/** Event repetition; empty for none. */
export type EventRecurrence = '' | 'Daily' | 'Weekly' | 'Monthly' | 'Weekdays';

export type FolderKind = 'files' | 'docs';

/** Kind of an uploaded file. */
export type FileCategory = 'media' | 'document' | 'story' | 'image';

export type InvitedState = 'pending' | 'accepted' | 'rejected';

export type GithubLinkType = 'PR' | 'COMMIT' | 'LINK';

export type CalendarAccountType = 'google' | 'feature';

export type CalendarFeature = 'tasks' | 'meetings';

export type DocumentVersionKind = 'edit' | 'ai';

/** Kinds of embedded outside documents. */
export type EmbedType = 'doc' | 'sheet' | 'slide' | 'url';

export type TemplateKind = 'task' | 'doc' | 'list' | 'space';

export type DeletedItemType = 'task' | 'doc' | 'file' | 'folder' | 'event' | 'space' | 'list' | 'template';

/** How an account signs in; any other value means e-mail and password. */
export type LoginMethod = 'google' | 'apple' | (string & {});

export const LANGUAGES = ['en', 'es', 'fr', 'it', 'pt', 'de', 'vi', 'ja', 'ko', 'cs'] as const;

export type Language = (typeof LANGUAGES)[number];

/** Notification type prefixes and what a notification of each opens. */
export const NOTIFICATION_TARGETS = [
  { prefixes: ['mentions', 'reaction'], opens: 'message' },
  { prefixes: ['file', 'recording'], opens: 'file' },
  { prefixes: ['task'], opens: 'task' },
  { prefixes: ['doc', 'report'], opens: 'doc' },
  { prefixes: ['space'], opens: 'space' },
  { prefixes: ['event'], opens: 'event' },
] as const;

/** The notification type shown highlighted. */
export const HIGHLIGHTED_NOTIFICATION_TYPE = 'EventCreated';
