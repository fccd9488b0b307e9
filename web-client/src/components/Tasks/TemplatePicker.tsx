import { useQuery } from '@apollo/client';
import { useTranslation } from 'react-i18next';
import { GET_TEMPLATES } from 'src/js/queries';
import type { Task, Template } from 'src/js/types';
import { getTemplateKind } from 'src/hooks/templates/template-kind';
import { Select } from 'src/tessel';

/** A new task can start from a task template: its name, priority, colour, cover and estimate. */
export function TaskTemplatePicker({ onPick }: { onPick: (values: Partial<Task>) => void }) {
  const { t } = useTranslation();
  const { data } = useQuery<{ getTemplates: Template[] | null }>(GET_TEMPLATES, { context: { silentError: true } });
  const templates = (data?.getTemplates ?? []).filter((tpl) => !tpl.deletedAt && getTemplateKind(tpl) === 'task' && tpl.tasks?.[0]);
  if (!templates.length) return null;
  const pick = (id: string) => {
    const source = templates.find((tpl) => tpl.id === id)?.tasks?.[0];
    if (!source) return;
    const values: Partial<Task> = { name: source.name, priority: source.priority, color: source.color, cover: source.cover };
    if (source.length) values.length = source.length;
    onPick(values);
  };
  return (
    <Select
      aria-label={t('tasks.dialog.templates', { defaultValue: 'Templates' })}
      data-testid="task-template-picker"
      value=""
      placeholder={t('tasks.dialog.templates', { defaultValue: 'Templates' })}
      options={templates.map((tpl) => ({ value: tpl.id, label: tpl.name ?? '' }))}
      onChange={pick}
    />
  );
}
