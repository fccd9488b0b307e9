export { optimisticResponses, type OptimisticBuilderName } from './optimistic-responses';
export { EMPTY_DOCUMENT, type OptimisticOptions } from './context';
