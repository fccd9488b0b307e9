import { useQuery } from '@apollo/client';
import { useTranslation } from 'react-i18next';
import { GET_TEMPLATES } from 'src/js/queries';
import type { Task, Template } from 'src/js/types';
import { getTemplateKind } from 'src/hooks/templates/template-kind';

/** A new task can start from a task template: its name, priority, colour, cover and estimate. */
export function TaskTemplatePicker({ onPick }: { onPick: (values: Partial<Task>) => void }) {
  const { t } = useTranslation();
  const { data } = useQuery<{ getTemplates: Template[] | null }>(GET_TEMPLATES, { context: { silentError: true } });
  const templates = (data?.getTemplates ?? []).filter((tpl) => !tpl.deletedAt && getTemplateKind(tpl) === 'task' && tpl.tasks?.[0]);
  if (!templates.length) return null;
  return (
    <select
      aria-label={t('tasks.dialog.templates', { defaultValue: 'Templates' })}
      value=""
      data-testid="task-template-picker"
      onChange={(e) => {
        const source = templates.find((tpl) => tpl.id === e.target.value)?.tasks?.[0];
        if (!source) return;
        const values: Partial<Task> = { name: source.name, priority: source.priority, color: source.color, cover: source.cover };
        if (source.length) values.length = source.length;
        onPick(values);
      }}
    >
      <option value="">{t('tasks.dialog.templates', { defaultValue: 'Templates' })}</option>
      {templates.map((tpl) => (
        <option key={tpl.id} value={tpl.id}>
          {tpl.name}
        </option>
      ))}
    </select>
  );
}
