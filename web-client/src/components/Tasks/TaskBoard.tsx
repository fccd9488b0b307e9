import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
} from '@dnd-kit/core';
import { horizontalListSortingStrategy, SortableContext, sortableKeyboardCoordinates } from '@dnd-kit/sortable';
import { useState } from 'react';
import { resolveDoneState, type BoardColumn, type Task } from 'src/js/types';
import { boardCollision } from './board-collision';
import { useTaskBoardStore } from 'src/hooks/tasks/task-board-state';
import type { DropTarget } from 'src/hooks/tasks/use-task-dragging';
import { useBoard } from './board-context';
import { TaskCardView } from './TaskCard';
import { TaskColumn } from './TaskColumn';

type Data = { type?: string; columnId?: string } | undefined;

/** Where a card was dropped: the column and its index among the column's other cards. */
export function dropTarget(event: DragEndEvent | DragOverEvent): DropTarget | null {
  const { active, over } = event;
  if (!over) return null;
  const from = (active.data.current as Data)?.columnId;
  const overData = over.data.current as Data;
  const to = overData?.columnId;
  if (!from || !to || (overData?.type !== 'card' && overData?.type !== 'column-body' && overData?.type !== 'column')) return null;
  const shown = useTaskBoardStore.getState().columnTasks[to] ?? [];
  const others = shown.filter((t) => t.id !== active.id);
  if (overData.type !== 'card') return { taskId: String(active.id), fromColumnId: from, toColumnId: to, toIndex: others.length };
  const overIndex = shown.findIndex((t) => t.id === over.id);
  if (from === to) return { taskId: String(active.id), fromColumnId: from, toColumnId: to, toIndex: Math.max(0, overIndex) };
  const translated = active.rect.current.translated;
  const below = translated ? translated.top + translated.height / 2 > over.rect.top + over.rect.height / 2 : false;
  const index = others.findIndex((t) => t.id === over.id);
  return { taskId: String(active.id), fromColumnId: from, toColumnId: to, toIndex: index < 0 ? others.length : index + (below ? 1 : 0) };
}

export interface TaskBoardProps {
  columns: BoardColumn[];
  onCardDrop: (target: DropTarget) => void;
  onColumnDrop: (fromIndex: number, toIndex: number) => void;
}

export function TaskBoard({ columns, onCardDrop, onColumnDrop }: TaskBoardProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const [dragged, setDragged] = useState<Task | null>(null);
  const [overColumn, setOverColumn] = useState<string | null>(null);
  const { group } = useBoard();
  const done = group === 'section' ? resolveDoneState(columns) : undefined;

  const onDragStart = (event: DragStartEvent) => {
    const data = event.active.data.current as Data;
    if (data?.type !== 'card' || !data.columnId) return;
    const task = (useTaskBoardStore.getState().columnTasks[data.columnId] ?? []).find((t) => t.id === event.active.id);
    setDragged(task ?? null);
  };
  const onDragOver = (event: DragOverEvent) => {
    const data = event.active.data.current as Data;
    setOverColumn(data?.type === 'card' ? ((event.over?.data.current as Data)?.columnId ?? null) : null);
  };
  const onDragEnd = (event: DragEndEvent) => {
    setDragged(null);
    setOverColumn(null);
    const data = event.active.data.current as Data;
    if (data?.type === 'column') {
      const overId = (event.over?.data.current as Data)?.columnId;
      const from = columns.findIndex((c) => c.id === data.columnId);
      const to = columns.findIndex((c) => c.id === overId);
      if (from >= 0 && to >= 0 && from !== to) onColumnDrop(from, to);
      return;
    }
    const target = dropTarget(event);
    if (target) onCardDrop(target);
  };

  return (
    <DndContext sensors={sensors} collisionDetection={boardCollision} onDragStart={onDragStart} onDragOver={onDragOver} onDragEnd={onDragEnd} onDragCancel={() => setDragged(null)}>
      <div className="qv-board" data-testid="task-board">
        <SortableContext items={columns.map((c) => `column:${c.id}`)} strategy={horizontalListSortingStrategy}>
          {columns.map((column) => (
            <TaskColumn key={column.id} column={column} highlighted={overColumn === column.id} finishing={done?.id === column.id} />
          ))}
        </SortableContext>
      </div>
      <DragOverlay dropAnimation={null}>{dragged ? <TaskCardView task={dragged} overlay /> : null}</DragOverlay>
    </DndContext>
  );
}
