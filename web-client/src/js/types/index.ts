/**
 * The workspace records as the client holds them, their closed value sets,
 * identifier helpers, and the readings of state icons, finishing states and
 * due dates that every view shares.
 */
export * from './scalars';
export * from './ids';
export * from './enums';
export * from './state-icon';
export * from './task-states';
export * from './due-date';
export type * from './user';
export type * from './team';
export type * from './space';
export type * from './task';
export type * from './github';
export type * from './template';
export type * from './chat';
export type * from './ai';
export type * from './doc';
export type * from './file';
export type * from './event';
export type * from './meeting';
export type * from './notification';
export type * from './admin';
export type * from './filters';
export type * from './inputs';
