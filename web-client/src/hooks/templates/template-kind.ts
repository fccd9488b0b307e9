import type { Template, TemplateKind } from 'src/js/types';

/** What a template makes: its `type`, else what it holds. */
export function getTemplateKind(template: Pick<Template, 'type' | 'spaces' | 'docs' | 'lists' | 'tasks'>): TemplateKind {
  if (template.type) return template.type;
  if (template.spaces?.length) return 'space';
  if (template.docs?.length) return 'doc';
  if (template.lists?.length) return 'list';
  if (template.tasks?.length === 1) return 'task';
  return 'list';
}
