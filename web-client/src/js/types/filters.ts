import type { TaskGrouping } from './enums';

/** Display settings of a task, file or document view. */
export interface FilterType {
  search?: string;
  /** Board rather than list. */
  grid?: boolean;
  filter?: string;
  group?: TaskGrouping;
  order?: string;
  asc?: boolean;
  completed?: string;
}
