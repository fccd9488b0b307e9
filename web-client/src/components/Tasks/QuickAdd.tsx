import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { SPACE_COLORS, type BoardColumn, type Task } from 'src/js/types';
import { Button, dispatchToast, Input } from 'src/tessel';
import { findLowestPosition } from 'src/utils/helpers/find-highest-position';
import { useTaskCreate } from 'src/hooks/tasks/use-task-create';
import { useBoard } from './board-context';

/**
 * The inline "Quick Task" field of a column: the new task goes first in the column and the
 * field stays open for the next one.
 */
export function QuickAdd({ column, shown, onClose }: { column: BoardColumn; shown: readonly Task[]; onClose: () => void }) {
  const { t } = useTranslation();
  const { setTask } = useTaskCreate();
  const { group, sectionStates, listId, targetSpaceId, me } = useBoard();
  const [name, setName] = useState('');
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const outside = (e: PointerEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) onClose();
    };
    document.addEventListener('pointerdown', outside);
    return () => document.removeEventListener('pointerdown', outside);
  }, [onClose]);

  const add = () => {
    const trimmed = name.trim();
    if (!trimmed) {
      dispatchToast({ variant: 'info', title: t('tasks.quick.emptyTitle', { defaultValue: 'Task Name ' }), description: t('tasks.quick.empty', { defaultValue: 'cannot be empty' }) });
      return;
    }
    const state = group === 'section' ? column.id : sectionStates[0]?.id;
    const lowest = shown.length ? findLowestPosition(shown, 'positionSection') : 0;
    const lowestDue = shown.length ? findLowestPosition(shown, 'positionDuedate') : 0;
    const lowestAssignee = shown.length ? findLowestPosition(shown, 'positionAsignee') : 0;
    setTask({
      name: trimmed,
      stateProject: state,
      positionSection: lowest - 1,
      positionDuedate: lowestDue - 1,
      positionAsignee: lowestAssignee - 1,
      deadline: group === 'duedate' ? (column.date ?? null) : null,
      sprint: listId && listId !== 'unassigned' ? listId : null,
      project: targetSpaceId,
      length: { minutes: 0, hours: 0, days: 0, weeks: 0 },
      color: SPACE_COLORS[Math.floor(Math.random() * SPACE_COLORS.length)],
      users: group === 'assignee' ? (column.ids ?? []) : me?.id ? [me.id] : [],
    });
    setName('');
  };

  return (
    <div className="qv-quick-add" ref={box} data-testid="quick-add">
      <Input
        autoFocus
        placeholder={t('tasks.quick.placeholder', { defaultValue: 'Task name...' })}
        value={name}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') add();
          if (e.key === 'Escape') onClose();
        }}
      />
      <div className="qv-quick-add__buttons">
        <Button variant="ghost" size="small" onClick={onClose}>
          {t('tasks.quick.cancel', { defaultValue: 'Cancel' })}
        </Button>
        <Button size="small" onClick={add}>
          {t('tasks.quick.add', { defaultValue: 'Add' })}
        </Button>
      </div>
    </div>
  );
}
