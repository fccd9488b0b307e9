import { useApolloClient } from '@apollo/client';
import { Check, Plus, X } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useTemplateDialogStore, type ListTemplateDraft, type ListTemplateRow } from 'src/components/stores/template-dialog-state';
import { copyAsTemplateTask } from 'src/hooks/templates/template-task';
import { useTemplates } from 'src/hooks/templates/use-templates';
import { Button, Icon, Input, PlainButton } from 'src/tessel';
import { ModalFrame } from './ModalFrame';

let rowCounter = 0;
const rowKey = () => `ltpl-${Date.now()}-${(rowCounter += 1)}`;

function ListTemplateForm({ draft }: { draft: ListTemplateDraft }) {
  const { t } = useTranslation();
  const client = useApolloClient();
  const close = useTemplateDialogStore((s) => s.close);
  const setModal = useDashboardStore((s) => s.setModal);
  // The task dialog of "Add" is no dialog of this frame's kind: the frame steps aside meanwhile.
  const taskOpen = useDashboardStore((s) => s.modal?.type === 'task');
  const { createTemplate, creating } = useTemplates();
  const [name, setName] = useState(draft.name);
  const [rows, setRows] = useState<ListTemplateRow[]>(draft.rows);
  const [busy, setBusy] = useState<string | null>(null);

  // A waiting row becomes a template task of its own; until then it is not part of the template.
  const confirm = async (row: ListTemplateRow) => {
    setBusy(row.key);
    try {
      const source = { ...(row.source ?? {}), name: row.name.trim() || t('workspace.untitled') };
      const id = await copyAsTemplateTask(client, source);
      if (id) setRows((current) => current.map((r) => (r.key === row.key ? { ...r, taskId: id, confirmed: true } : r)));
    } catch (error) {
      console.error('Template task not created:', error);
    } finally {
      setBusy(null);
    }
  };
  // A new row is a template task made in the task dialog; it belongs to the template at once.
  const add = () =>
    setModal('task', {
      isTemplate: true,
      onCreated: ({ id, name: taskName }: { id: string; name: string }) =>
        setRows((current) => [...current, { key: rowKey(), name: taskName.trim() || t('workspace.untitled'), taskId: id, confirmed: true }]),
    });
  const submit = async () => {
    const tasks = rows.filter((r) => r.confirmed && r.taskId).map((r) => r.taskId as string);
    const made = await createTemplate({ name: name.trim() || t('workspace.untitled'), type: 'list', tasks });
    if (made) close();
  };

  return (
    <ModalFrame
      title={t('workspace.listTemplate')}
      onClose={close}
      testId="list-template-dialog"
      hidden={taskOpen}
      footer={
        <>
          <Button variant="secondary" onClick={close}>
            {t('workspace.cancel')}
          </Button>
          <Button onClick={() => void submit()} disabled={creating || busy !== null}>
            {t('workspace.createTemplate')}
          </Button>
        </>
      }
    >
      <div className="qv-form">
        <Input value={name} aria-label={t('workspace.templateName')} placeholder={t('workspace.templateName')} onChange={(e) => setName(e.target.value)} />
        <p className="qv-form__label">{t('workspace.tasks')}</p>
        {rows.map((row) => (
          <div key={row.key} className={`qv-form__row${row.confirmed ? '' : ' qv-form__row--waiting'}`} data-testid="template-task-row">
            <Input
              value={row.name}
              disabled={row.confirmed}
              aria-label={t('workspace.taskName')}
              onChange={(e) => setRows(rows.map((r) => (r.key === row.key ? { ...r, name: e.target.value } : r)))}
            />
            {row.confirmed ? null : (
              <PlainButton type="button" className="qv-chip__remove" aria-label={t('workspace.confirm')} disabled={busy === row.key} onClick={() => void confirm(row)}>
                <Check size={14} />
              </PlainButton>
            )}
            <PlainButton type="button" className="qv-chip__remove" aria-label={t('workspace.removeRow')} onClick={() => setRows(rows.filter((r) => r.key !== row.key))}>
              <X size={14} />
            </PlainButton>
          </div>
        ))}
        <Button variant="ghost" size="small" onClick={add}>
          <Icon icon={Plus} size={14} />
          {t('workspace.add')}
        </Button>
      </div>
    </ModalFrame>
  );
}

export function ListTemplateDialog() {
  const draft = useTemplateDialogStore((s) => s.list);
  return draft ? <ListTemplateForm draft={draft} /> : null;
}
