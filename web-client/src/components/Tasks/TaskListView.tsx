import { DndContext, PointerSensor, useSensor, useSensors, type DragEndEvent } from '@dnd-kit/core';
import { SortableContext, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useVirtualizer } from '@tanstack/react-virtual';
import type { TFunction } from 'i18next';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { memo, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { BoardColumn, Task } from 'src/js/types';
import { Button, Checkbox, Icon, PlainButton, Select, type SelectOption } from 'src/tessel';
import { boardCollision } from './board-collision';
import { useTaskBoardStore, useSubtaskCount } from 'src/hooks/tasks/task-board-state';
import { useTaskModal } from 'src/hooks/tasks/task-modal';
import { taskCode } from 'src/hooks/tasks/task-code';
import { completionOf, isTaskCompleted, toggleTaskCompleted, type Completion } from 'src/hooks/tasks/use-task-complete';
import { useStatesOfSpaces } from 'src/hooks/tasks/use-task-states';
import type { DropTarget } from 'src/hooks/tasks/use-task-dragging';
import { useBoard, type BoardContextValue } from './board-context';
import { BulkBar } from './BulkBar';
import { useColumnData } from './column-data';
import { DueText } from './DueLabel';
import { stateOptions } from './StateDot';
import { dropTarget } from './TaskBoard';
import { CompleteToggle } from './TaskCard';
import { TaskMenuButton } from './TaskMenu';
import { useNearScreen } from './use-near-screen';
import { VIRTUALIZE_ABOVE } from './TaskColumn';

const ROW_HEIGHT = 40;

/**
 * What every row of the list reads alike, worked out once for the list: a row that set up its
 * own states query, edit operation and translations took most of a scrolled frame to mount.
 */
export interface RowShared {
  stateLabel: string;
  menuLabel: string;
  today: string;
  language: string;
  /** The state picker's choices: the board's states with their icons. */
  pickerOptions: SelectOption[];
  completionOf: (spaceId: string | null | undefined) => Completion | undefined;
  resolveSpace: BoardContextValue['resolveSpace'];
  updateTask: BoardContextValue['updateTask'];
  t: TFunction;
}

let otherSpacesMemo: { columnTasks: Record<string, Task[]>; own: string | null; key: string } | null = null;

/** The spaces other than the board's own that the loaded tasks belong to (the overview's). */
function otherSpaces(columnTasks: Record<string, Task[]>, own: string | null): string {
  if (otherSpacesMemo?.columnTasks === columnTasks && otherSpacesMemo.own === own) return otherSpacesMemo.key;
  const ids = new Set<string>();
  for (const tasks of Object.values(columnTasks)) {
    for (const task of tasks) {
      const id = task.project?.id;
      if (id && id !== own) ids.add(id);
    }
  }
  const key = [...ids].sort().join('\n');
  otherSpacesMemo = { columnTasks, own, key };
  return key;
}

function useRowShared(): RowShared {
  const { t, i18n } = useTranslation();
  const { targetSpaceId, sectionStates, resolveSpace, updateTask } = useBoard();
  const othersKey = useTaskBoardStore((s) => otherSpaces(s.columnTasks, targetSpaceId));
  const others = useMemo(() => (othersKey ? othersKey.split('\n') : []), [othersKey]);
  const otherStates = useStatesOfSpaces(others);
  const language = i18n.language;
  return useMemo(() => {
    // The board's states are those of the space new tasks go to; no second watch for them.
    const completions = new Map<string, Completion>();
    if (targetSpaceId) completions.set(targetSpaceId, completionOf(sectionStates));
    for (const [id, states] of otherStates) if (id !== targetSpaceId) completions.set(id, completionOf(states));
    return {
      stateLabel: t('tasks.props.state', { defaultValue: 'State' }),
      menuLabel: t('tasks.menu.open', { defaultValue: 'Task menu' }),
      today: t('tasks.due.today', { defaultValue: 'Today' }),
      language,
      pickerOptions: stateOptions(sectionStates),
      completionOf: (spaceId) => (spaceId ? completions.get(spaceId) : undefined),
      resolveSpace,
      updateTask,
      t,
    };
  }, [t, language, targetSpaceId, sectionStates, otherStates, resolveSpace, updateTask]);
}

interface RowBodyProps {
  task: Task;
  selected: boolean;
  subtasks: number;
  shared: RowShared;
}

// Apart from the sortable shell, whose drag context changes whenever the section does.
const RowBody = memo(function RowBody({ task, selected, subtasks, shared }: RowBodyProps) {
  const completion = shared.completionOf(task.project?.id);
  return (
    <>
      <Checkbox aria-label="Select" data-testid="task-row-select" checked={selected} onCheckedChange={() => useTaskBoardStore.getState().toggleSelected(task)} />
      {task.project?.id && shared.pickerOptions.length ? (
        <Select
          aria-label={shared.stateLabel}
          data-testid="task-row-state"
          value={task.stateProject?.id ?? ''}
          options={shared.pickerOptions}
          onChange={(stateProject) => void shared.updateTask({ id: task.id, stateProject })}
          deferMenu
        />
      ) : null}
      <span className="qv-task-card__code">{taskCode(task, shared.resolveSpace(task.project?.id))}</span>
      <span className="qv-task-row__name" data-testid="task-row-name">
        {task.name}
      </span>
      {task.parentTask?.name ? <span className="qv-task-card__parent">↳ {task.parentTask.name}</span> : null}
      {subtasks ? <span className="qv-task-card__count">{subtasks}</span> : null}
      <span className="qv-column__spacer" />
      <DueText deadline={task.deadline} today={shared.today} language={shared.language} />
      {completion?.states.length ? (
        <CompleteToggle completed={isTaskCompleted(task, completion)} onToggle={() => toggleTaskCompleted(task, completion, shared.updateTask, shared.t)} />
      ) : null}
      <TaskMenuButton task={task} label={shared.menuLabel} />
    </>
  );
});

const TaskRow = memo(function TaskRow({ task, columnId, shared }: { task: Task; columnId: string; shared: RowShared }) {
  const selected = useTaskBoardStore((s) => Boolean(s.selectedTaskById[task.id]));
  const subtasks = useSubtaskCount(task.id);
  const { attributes, listeners, setNodeRef, transform, transition } = useSortable({ id: task.id, data: { type: 'card', columnId } });
  return (
    <div
      ref={setNodeRef}
      className={`qv-task-row${selected ? ' qv-task-row--selected' : ''}`}
      data-testid="task-row"
      data-task-id={task.id}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      onClick={() => useTaskModal.getState().openTask({ id: task.id })}
      {...attributes}
      {...listeners}
    >
      <RowBody task={task} selected={selected} subtasks={subtasks} shared={shared} />
    </div>
  );
});

function VirtualRows({ tasks, columnId, shared }: { tasks: Task[]; columnId: string; shared: RowShared }) {
  const scroller = useRef<HTMLDivElement>(null);
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtual = useVirtualizer({ count: tasks.length, getScrollElement: () => scroller.current, estimateSize: () => ROW_HEIGHT, overscan: 12 });
  return (
    <div ref={scroller} className="qv-list-section__scroll">
      <div style={{ height: virtual.getTotalSize(), position: 'relative' }}>
        {virtual.getVirtualItems().map((row) => (
          <div key={tasks[row.index].id} style={{ position: 'absolute', top: row.start, left: 0, right: 0, height: row.size }}>
            <TaskRow task={tasks[row.index]} columnId={columnId} shared={shared} />
          </div>
        ))}
      </div>
    </div>
  );
}

function ListSection({ column, shared }: { column: BoardColumn; shared: RowShared }) {
  const { t } = useTranslation();
  const shell = useRef<HTMLDivElement>(null);
  const near = useNearScreen(shell);
  const { tasks, loading, hasMore, loadMore, loadingMore } = useColumnData(column, near);
  const ids = useMemo(() => tasks.map((task) => task.id), [tasks]);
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
        <SortableContext id={column.id} items={ids} strategy={verticalListSortingStrategy}>
          {loading ? <div className="qv-skeleton" /> : null}
          {tasks.length > VIRTUALIZE_ABOVE ? (
            <VirtualRows tasks={tasks} columnId={column.id} shared={shared} />
          ) : (
            tasks.map((task) => <TaskRow key={task.id} task={task} columnId={column.id} shared={shared} />)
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
  const shared = useRowShared();
  const onDragEnd = (event: DragEndEvent) => {
    const target = dropTarget(event);
    if (target) onCardDrop(target);
  };
  return (
    <div className="qv-list" data-testid="task-list">
      <BulkBar />
      <DndContext sensors={sensors} collisionDetection={boardCollision} onDragEnd={onDragEnd}>
        {columns.map((column) => (
          <ListSection key={column.id} column={column} shared={shared} />
        ))}
      </DndContext>
    </div>
  );
}
