/**
 * The client's GraphQL operation catalogue: one document constant per
 * operation, named after the operation in upper snake case (the task list
 * query `GetTasksNew` is `GET_TASKS`). Operation names are part of the wire
 * format and of refetch-by-name; never rename them.
 */
export * from './selections';
export * from './fragments';
export * from './session';
export * from './users';
export * from './teams';
export * from './spaces';
export * from './tags';
export * from './templates';
export * from './tasks';
export * from './github';
export * from './chats';
export * from './messages';
export * from './search';
export * from './notifications';
export * from './docs';
export * from './files';
export * from './folders';
export * from './events';
export * from './meetings';
export * from './ai';
export * from './deleted';
