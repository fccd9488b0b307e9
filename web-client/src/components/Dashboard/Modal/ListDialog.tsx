import { useApolloClient, useQuery } from '@apollo/client';
import { Plus, X } from 'lucide-react';
import { useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { createDraftedTasks, type ListTaskDraft } from 'src/hooks/tags/create-drafted-tasks';
import { LIST_COLOR, useTagCreate } from 'src/hooks/tags/use-tag-create';
import { GET_STATES_PROJECT } from 'src/js/queries';
import type { StateProject, Task, Template } from 'src/js/types';
import { Button, Icon, Input, PlainButton } from 'src/tessel';
import { ModalFrame } from './ModalFrame';
import { TemplatePicker } from './TemplatePicker';

type Draft = ListTaskDraft;

let draftCounter = 0;
const draftKey = () => `draft-${(draftCounter += 1)}`;

export interface NewListPayload {
  projectId?: string | null;
  callback?: (id: string) => void;
}

/** A new list with tasks drafted right away, optionally from a list template. */
export default function ListDialog() {
  const { t } = useTranslation();
  const client = useApolloClient();
  const modal = useDashboardStore((s) => s.modal);
  const setModal = useDashboardStore((s) => s.setModal);
  const payload = (modal?.file ?? {}) as NewListPayload;
  const projectId = payload.projectId ?? undefined;
  const { setTag } = useTagCreate(projectId);
  const { data: statesData } = useQuery<{ getStatesProject: StateProject[] | null }>(GET_STATES_PROJECT, {
    variables: { project: projectId },
    skip: !projectId,
  });
  const [name, setName] = useState('');
  const [drafts, setDrafts] = useState<Draft[]>([]);
  const busy = useRef(false);
  const [sending, setSending] = useState(false);
  const close = () => setModal(undefined);

  const pickTemplate = (template: Template) => {
    if (!name.trim()) setName(template.name ?? '');
    setDrafts(
      (template.tasks ?? []).map((task: Task) => ({
        key: draftKey(),
        name: task.name ?? '',
        color: task.color,
        priority: task.priority,
        length: (task as { length?: unknown }).length,
        cover: (task as { cover?: string | null }).cover,
        stateName: task.stateProject?.value,
      })),
    );
  };

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!name.trim() || !projectId || busy.current) return;
    busy.current = true;
    setSending(true);
    try {
      const list = await setTag(name, true, LIST_COLOR);
      if (!list?.id) return;
      await createDraftedTasks(client, { drafts, states: statesData?.getStatesProject ?? [], projectId, listId: list.id });
      payload.callback?.(list.id);
      close();
    } finally {
      busy.current = false;
      setSending(false);
    }
  };

  return (
    <ModalFrame
      title={`${t('workspace.create')} ${t('workspace.list')}`}
      onClose={close}
      testId="list-dialog"
      footer={
        <>
          <Button variant="secondary" onClick={close}>
            {t('workspace.discard')}
          </Button>
          <Button onClick={() => void submit()} disabled={sending || !name.trim()}>
            {t('workspace.create')}
          </Button>
        </>
      }
    >
      <form className="qv-form" onSubmit={(e) => void submit(e)}>
        <TemplatePicker kind="list" onPick={pickTemplate} />
        <Input autoFocus value={name} placeholder={t('workspace.typeName')} onChange={(e) => setName(e.target.value)} aria-label={t('workspace.typeName')} />
        <p className="qv-form__label">{t('workspace.tasks')}</p>
        {drafts.map((d) => (
          <div key={d.key} className="qv-form__row">
            <Input
              value={d.name}
              placeholder={t('workspace.taskName')}
              aria-label={t('workspace.taskName')}
              onChange={(e) => setDrafts(drafts.map((x) => (x.key === d.key ? { ...x, name: e.target.value } : x)))}
            />
            <PlainButton type="button" className="qv-chip__remove" aria-label={t('workspace.removeRow')} onClick={() => setDrafts(drafts.filter((x) => x.key !== d.key))}>
              <X size={14} />
            </PlainButton>
          </div>
        ))}
        <Button variant="ghost" size="small" onClick={() => setDrafts([...drafts, { key: draftKey(), name: '' }])}>
          <Icon icon={Plus} size={14} />
          {t('workspace.addTask')}
        </Button>
        <PlainButton type="submit" hidden />
      </form>
    </ModalFrame>
  );
}
