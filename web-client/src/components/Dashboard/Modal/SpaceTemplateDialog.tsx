import { Plus, X } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useTemplateDialogStore, type DraftState, type SpaceTemplateDraft } from 'src/components/stores/template-dialog-state';
import { useTemplates } from 'src/hooks/templates/use-templates';
import { decodeStateIcon } from 'src/js/types';
import { StateDot } from 'src/components/Tasks/StateDot';
import { Button, Icon, Input, PlainButton, Select } from 'src/tessel';
import { ModalFrame } from './ModalFrame';

// Icons offered for a state: the older fixed codes, each a shape and colour.
const ICON_CHOICES = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12];

let rowCounter = 0;
const newRow = (): DraftState => ({ key: `state-${Date.now()}-${(rowCounter += 1)}`, name: '', icon: 1 });

function SpaceTemplateForm({ draft }: { draft: SpaceTemplateDraft }) {
  const { t } = useTranslation();
  const close = useTemplateDialogStore((s) => s.close);
  const { createSpaceTemplate, editSpaceTemplate, creating, editing } = useTemplates();
  const [name, setName] = useState(draft.name);
  const [rows, setRows] = useState<DraftState[]>(draft.states);
  const update = (key: string, change: Partial<DraftState>) => setRows(rows.map((r) => (r.key === key ? { ...r, ...change } : r)));

  const submit = async () => {
    const states = rows.map((r) => ({ name: r.name.trim(), icon: r.icon })).filter((r) => r.name);
    const saved =
      draft.templateId && draft.spaceId
        ? await editSpaceTemplate(draft.templateId, draft.spaceId, name, states)
        : await createSpaceTemplate(name, states);
    if (saved) close();
  };

  return (
    <ModalFrame
      title={t('workspace.spaceTemplate')}
      onClose={close}
      testId="space-template-dialog"
      footer={
        <>
          <Button variant="secondary" onClick={close}>
            {t('workspace.cancel')}
          </Button>
          <Button onClick={() => void submit()} disabled={creating || editing}>
            {draft.templateId ? t('workspace.saveChanges') : t('workspace.createTemplate')}
          </Button>
        </>
      }
    >
      <div className="qv-form">
        <Input value={name} aria-label={t('workspace.templateName')} placeholder={t('workspace.templateName')} onChange={(e) => setName(e.target.value)} />
        <p className="qv-form__label">{t('workspace.workflow')}</p>
        {rows.map((row) => (
          <div key={row.key} className="qv-form__row" data-testid="template-state-row">
            <Select
              aria-label={t('workspace.stateIcon', { defaultValue: 'State icon' })}
              value={String(row.icon)}
              options={ICON_CHOICES.map((code) => ({ value: String(code), label: decodeStateIcon(code).shape, icon: <StateDot icon={code} /> }))}
              onChange={(code) => update(row.key, { icon: Number(code) })}
            />
            <Input value={row.name} aria-label={t('workspace.stateName')} placeholder={t('workspace.stateName')} onChange={(e) => update(row.key, { name: e.target.value })} />
            <PlainButton type="button" className="qv-chip__remove" aria-label={t('workspace.removeRow')} onClick={() => setRows(rows.filter((r) => r.key !== row.key))}>
              <X size={14} />
            </PlainButton>
          </div>
        ))}
        <Button variant="ghost" size="small" onClick={() => setRows([...rows, newRow()])}>
          <Icon icon={Plus} size={14} />
          {t('workspace.addState')}
        </Button>
      </div>
    </ModalFrame>
  );
}

/** Mounted beside the active modal; shows when a space is being saved as a template. */
export function SpaceTemplateDialog() {
  const draft = useTemplateDialogStore((s) => s.space);
  return draft ? <SpaceTemplateForm draft={draft} /> : null;
}
