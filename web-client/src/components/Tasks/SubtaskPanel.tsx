import { closestCenter, DndContext, PointerSensor, useSensor, useSensors, type DragEndEvent } from '@dnd-kit/core';
import { SortableContext, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { SPACE_COLORS, type Task } from 'src/js/types';
import { Button, Input, PlainButton } from 'src/tessel';
import { findHighestPosition } from 'src/utils/helpers/find-highest-position';
import { sortSubtasks } from 'src/utils/sorting/sort-subtasks';
import { useTaskModal } from 'src/hooks/tasks/task-modal';
import { useSubtaskPosition } from 'src/hooks/tasks/use-subtask-position';
import { useTaskCreate } from 'src/hooks/tasks/use-task-create';

function SubtaskRow({ task }: { task: Task }) {
  const { attributes, listeners, setNodeRef, transform, transition } = useSortable({ id: task.id });
  const openTask = useTaskModal((s) => s.openTask);
  return (
    <li ref={setNodeRef} className="qv-subtask" data-testid="subtask-row" data-task-id={task.id} style={{ transform: CSS.Translate.toString(transform), transition }} {...attributes} {...listeners}>
      <span className="qv-state-dot" />
      <PlainButton type="button" className="qv-subtask__name" onClick={() => openTask({ id: task.id })}>
        {task.name}
      </PlainButton>
    </li>
  );
}

/** The top-level task's subtasks in their order, with "Add subtask" and drag to reorder. */
export function SubtaskPanel({ parent, subtasks, meId }: { parent: Task; subtasks: Task[]; meId?: string }) {
  const { t } = useTranslation();
  const { setTask } = useTaskCreate();
  const move = useSubtaskPosition();
  const ordered = useMemo(() => sortSubtasks(subtasks), [subtasks]);
  const [name, setName] = useState('');
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 6 } }));

  const add = () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    const next = (field: 'positionSection' | 'positionDuedate' | 'positionAsignee') => findHighestPosition(subtasks, field) + 1;
    setTask({
      name: trimmed,
      parentTask: parent.id,
      stateProject: parent.stateProject?.id,
      deadline: parent.deadline ?? null,
      project: parent.project?.id,
      isTemplate: parent.isTemplate ?? undefined,
      users: meId ? [meId] : [],
      color: SPACE_COLORS[Math.floor(Math.random() * SPACE_COLORS.length)],
      length: { minutes: 0, hours: 0, days: 0, weeks: 0 },
      positionSection: next('positionSection'),
      positionDuedate: next('positionDuedate'),
      positionAsignee: next('positionAsignee'),
    });
    setName('');
  };

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = ordered.findIndex((s) => s.id === active.id);
    const to = ordered.findIndex((s) => s.id === over.id);
    if (from >= 0 && to >= 0) move(ordered, from, to);
  };

  return (
    <div className="qv-subtasks" data-testid="subtask-panel">
      <div className="qv-dialog-section-title">{parent.name}</div>
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
        <SortableContext items={ordered.map((s) => s.id)} strategy={verticalListSortingStrategy}>
          <ul className="qv-subtasks__list">
            {ordered.map((task) => (
              <SubtaskRow key={task.id} task={task} />
            ))}
          </ul>
        </SortableContext>
      </DndContext>
      <div className="qv-subtasks__add">
        <Input
          placeholder={t('tasks.subtasks.placeholder', { defaultValue: 'Add subtask' })}
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && add()}
          data-testid="subtask-input"
        />
        <Button size="small" onClick={add}>
          {t('tasks.subtasks.add', { defaultValue: 'Add' })}
        </Button>
      </div>
    </div>
  );
}
