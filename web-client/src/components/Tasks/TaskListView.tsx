import { DndContext, PointerSensor, useSensor, useSensors, type DragEndEvent } from '@dnd-kit/core';
import { SortableContext, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useVirtualizer } from '@tanstack/react-virtual';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { memo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { BoardColumn, Task } from 'src/js/types';
import { Button, Checkbox, Icon, PlainButton, Select } from 'src/tessel';
import { boardCollision } from './board-collision';
import { useTaskBoardStore, useSubtaskCount } from 'src/hooks/tasks/task-board-state';
import { useTaskModal } from 'src/hooks/tasks/task-modal';
import { taskCode } from 'src/hooks/tasks/task-code';
import type { DropTarget } from 'src/hooks/tasks/use-task-dragging';
import { useBoard } from './board-context';
import { BulkBar } from './BulkBar';
import { useColumnData } from './column-data';
import { DueLabel } from './DueLabel';
import { stateOptions } from './StateDot';
import { dropTarget } from './TaskBoard';
import { CompleteButton } from './TaskCard';
import { TaskMenu } from './TaskMenu';
import { useNearScreen } from './use-near-screen';
import { VIRTUALIZE_ABOVE } from './TaskColumn';

const ROW_HEIGHT = 40;

const TaskRow = memo(function TaskRow({ task, columnId }: { task: Task; columnId: string }) {
  const { t } = useTranslation();
  const { resolveSpace, sectionStates, updateTask } = useBoard();
  const selected = useTaskBoardStore((s) => Boolean(s.selectedTaskById[task.id]));
  const toggle = useTaskBoardStore((s) => s.toggleSelected);
  const openTask = useTaskModal((s) => s.openTask);
  const subtasks = useSubtaskCount(task.id);
  const { attributes, listeners, setNodeRef, transform, transition } = useSortable({ id: task.id, data: { type: 'card', columnId } });
  const states = task.project?.id && sectionStates.length ? sectionStates : [];
  return (
    <div
      ref={setNodeRef}
      className={`qv-task-row${selected ? ' qv-task-row--selected' : ''}`}
      data-testid="task-row"
      data-task-id={task.id}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      onClick={() => openTask({ id: task.id })}
      {...attributes}
      {...listeners}
    >
      <Checkbox aria-label="Select" data-testid="task-row-select" checked={selected} onCheckedChange={() => toggle(task)} />
      {states.length ? (
        <Select
          aria-label={t('tasks.props.state', { defaultValue: 'State' })}
          data-testid="task-row-state"
          value={task.stateProject?.id ?? ''}
          options={stateOptions(states)}
          onChange={(stateProject) => void updateTask({ id: task.id, stateProject })}
        />
      ) : null}
      <span className="qv-task-card__code">{taskCode(task, resolveSpace(task.project?.id))}</span>
      <span className="qv-task-row__name" data-testid="task-row-name">
        {task.name}
      </span>
      {task.parentTask?.name ? <span className="qv-task-card__parent">↳ {task.parentTask.name}</span> : null}
      {subtasks ? <span className="qv-task-card__count">{subtasks}</span> : null}
      <span className="qv-column__spacer" />
      <DueLabel deadline={task.deadline} />
      <CompleteButton task={task} />
      <TaskMenu task={task} />
    </div>
  );
});

function VirtualRows({ tasks, columnId }: { tasks: Task[]; columnId: string }) {
  const scroller = useRef<HTMLDivElement>(null);
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtual = useVirtualizer({ count: tasks.length, getScrollElement: () => scroller.current, estimateSize: () => ROW_HEIGHT, overscan: 12 });
  return (
    <div ref={scroller} className="qv-list-section__scroll">
      <div style={{ height: virtual.getTotalSize(), position: 'relative' }}>
        {virtual.getVirtualItems().map((row) => (
          <div key={tasks[row.index].id} style={{ position: 'absolute', top: row.start, left: 0, right: 0, height: row.size }}>
            <TaskRow task={tasks[row.index]} columnId={columnId} />
          </div>
        ))}
      </div>
    </div>
  );
}

function ListSection({ column }: { column: BoardColumn }) {
  const { t } = useTranslation();
  const shell = useRef<HTMLDivElement>(null);
  const near = useNearScreen(shell);
  const { tasks, loading, hasMore, loadMore, loadingMore } = useColumnData(column, near);
  const [open, setOpen] = useState(tasks.length > 0);
  const hasTasks = tasks.length > 0;
  const [hadTasks, setHadTasks] = useState(hasTasks);
  // A section opens by itself when its count becomes non-zero.
  if (hasTasks !== hadTasks) {
    setHadTasks(hasTasks);
    if (hasTasks) setOpen(true);
  }
  return (
    <div ref={shell} className="qv-list-section" data-testid="task-section" data-column-id={column.id}>
      <PlainButton type="button" className="qv-list-section__header" onClick={() => setOpen((o) => !o)}>
        <Icon icon={open ? ChevronDown : ChevronRight} size={14} />
        <span className="qv-column__name" data-testid="task-column-name">
          {column.value}
        </span>
        <span className="qv-column__count" data-testid="task-column-count">
          {tasks.length}
        </span>
      </PlainButton>
      {open ? (
        <SortableContext id={column.id} items={tasks.map((task) => task.id)} strategy={verticalListSortingStrategy}>
          {loading ? <div className="qv-skeleton" /> : null}
          {tasks.length > VIRTUALIZE_ABOVE ? (
            <VirtualRows tasks={tasks} columnId={column.id} />
          ) : (
            tasks.map((task) => <TaskRow key={task.id} task={task} columnId={column.id} />)
          )}
          {hasMore ? (
            <Button variant="ghost" size="small" disabled={loadingMore} onClick={() => void loadMore()} data-testid="load-more">
              {t('tasks.loadMore', { defaultValue: 'Load more' })}
            </Button>
          ) : null}
        </SortableContext>
      ) : null}
    </div>
  );
}

export function TaskListView({ columns, onCardDrop }: { columns: BoardColumn[]; onCardDrop: (target: DropTarget) => void }) {
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 6 } }));
  const onDragEnd = (event: DragEndEvent) => {
    const target = dropTarget(event);
    if (target) onCardDrop(target);
  };
  return (
    <div className="qv-list" data-testid="task-list">
      <BulkBar />
      <DndContext sensors={sensors} collisionDetection={boardCollision} onDragEnd={onDragEnd}>
        {columns.map((column) => (
          <ListSection key={column.id} column={column} />
        ))}
      </DndContext>
    </div>
  );
}
