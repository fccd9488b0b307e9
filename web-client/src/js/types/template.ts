import type { WallType } from './doc';
import type { Project, Tag } from './space';
import type { Task } from './task';
import type { TemplateKind } from './enums';
import type { DateTime, ID, Maybe } from './scalars';

/** A saved pattern of tasks, documents, lists or a space workflow. */
export interface Template {
  __typename?: 'Template';
  id: ID;
  name?: Maybe<string>;
  type?: Maybe<TemplateKind>;
  /** Template tasks, each with `preview` and its `subtasks`. */
  tasks?: Task[];
  docs?: WallType[];
  lists?: Tag[];
  /** For a space template: the space holding its workflow. */
  spaces?: Project[];
  createdAt?: Maybe<DateTime>;
  updatedAt?: Maybe<DateTime>;
  deletedAt?: Maybe<DateTime>;
}
