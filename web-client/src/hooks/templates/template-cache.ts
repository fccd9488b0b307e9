import type { ApolloCache } from '@apollo/client';
import { GET_TEMPLATES } from 'src/js/queries';
import type { Template } from 'src/js/types';

/** A new template goes first in the cached template list (when that list is cached). */
export function putTemplateFirst(cache: ApolloCache<unknown>, template: Template | null | undefined): void {
  if (!template) return;
  cache.updateQuery<{ getTemplates: Template[] | null }>({ query: GET_TEMPLATES }, (existing) =>
    existing?.getTemplates ? { getTemplates: [template, ...existing.getTemplates.filter((x) => x.id !== template.id)] } : existing,
  );
}
