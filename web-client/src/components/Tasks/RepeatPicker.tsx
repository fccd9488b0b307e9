import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Task, TaskRecurrence } from 'src/js/types';
import { Button, Input, Select } from 'src/tessel';

const UNITS: [TaskRecurrence, string][] = [
  ['days', 'Days'],
  ['Weekly', 'Weeks'],
  ['Monthly', 'Months'],
  ['Yearly', 'Years'],
];

/** "Set recurring": every N days, weeks, months or years, or no repetition. */
export function RepeatPicker({ task, onSave, onCancel }: { task: Partial<Task>; onSave: (changes: Partial<Task>) => void; onCancel: () => void }) {
  const { t } = useTranslation();
  const [repeat, setRepeat] = useState(Boolean(task.recurrentFrequency));
  const [amount, setAmount] = useState(String(task.recurrentAmount ?? 1));
  const [unit, setUnit] = useState<TaskRecurrence>(task.recurrentFrequency ?? 'days');
  return (
    <div className="qv-repeat" data-testid="repeat-picker">
      <Select
        aria-label={t('tasks.repeat.set', { defaultValue: 'Set recurring' })}
        data-testid="repeat-mode"
        value={repeat ? 'every' : 'none'}
        options={[
          { value: 'none', label: t('tasks.repeat.none', { defaultValue: "Don't repeat" }) },
          { value: 'every', label: t('tasks.repeat.every', { defaultValue: 'Repeat every...' }) },
        ]}
        onChange={(mode) => setRepeat(mode === 'every')}
      />
      {repeat ? (
        <div className="qv-repeat__row">
          <Input value={amount} onChange={(e) => /^\d*$/.test(e.target.value) && setAmount(e.target.value)} data-testid="repeat-amount" />
          <Select
            aria-label={t('tasks.repeat.unit', { defaultValue: 'Unit' })}
            data-testid="repeat-unit"
            value={unit}
            options={UNITS.map(([value, label]) => ({ value, label: t(`tasks.repeat.${value}`, { defaultValue: label }) }))}
            onChange={(value) => setUnit(value as TaskRecurrence)}
          />
        </div>
      ) : null}
      <p className="qv-repeat__note">
        {t('tasks.repeat.will', { defaultValue: 'Recurring tasks will:' })} {t('tasks.repeat.indefinitely', { defaultValue: 'Duplicate indefinitely' })} ·{' '}
        {t('tasks.repeat.onComplete', { defaultValue: 'Create a new task when the current one is completed' })}
      </p>
      <Button size="small" variant="ghost" onClick={onCancel}>
        {t('tasks.repeat.cancel', { defaultValue: 'Cancel' })}
      </Button>
      <Button
        size="small"
        data-testid="repeat-save"
        onClick={() => {
          const n = Math.max(1, Number.parseInt(amount, 10) || 1);
          onSave(repeat ? { recurrentFrequency: unit, recurrentAmount: n } : { recurrentFrequency: null, recurrentAmount: null });
        }}
      >
        {t('tasks.repeat.save', { defaultValue: 'Save' })}
      </Button>
    </div>
  );
}
