import type { DateTime, ID, Maybe } from './scalars';

/** An assistant conversation. */
export interface ConversationAi {
  __typename?: 'ConversationAi';
  id: ID;
  name?: Maybe<string>;
  type?: Maybe<string>;
  createdAt?: Maybe<DateTime>;
  lastMessage?: Maybe<DateTime>;
}

/** One turn of an assistant conversation (GraphQL type `MessageAI`). */
export interface MessageAi {
  __typename?: 'MessageAI';
  /** Client id (`ObjectId`). */
  id: ID;
  body?: Maybe<string>;
  /** `user` for the user's turn, `ai` for the assistant's. */
  type?: Maybe<'user' | 'ai' | (string & {})>;
  createdAt?: Maybe<DateTime>;
  /** The space the request was scoped to. */
  spaceId?: Maybe<ID>;
  category?: Maybe<string>;
  itemId?: Maybe<ID>;
  action?: Maybe<string>;
}

export type MessageAI = MessageAi;
