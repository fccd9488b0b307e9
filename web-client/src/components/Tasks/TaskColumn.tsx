import { useDroppable } from '@dnd-kit/core';
import { SortableContext, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useVirtualizer } from '@tanstack/react-virtual';
import { Eye, Plus } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { colorsIcon, type BoardColumn, type Task } from 'src/js/types';
import { Icon, Input, PlainButton } from 'src/tessel';
import { useCollapsedColumnsStore } from 'src/hooks/tasks/collapsed-columns-state';
import { useTaskStateUpdate } from 'src/hooks/tasks/use-task-state-update';
import { useBoard } from './board-context';
import { ColumnMenu } from './ColumnMenu';
import { useColumnData } from './column-data';
import { QuickAdd } from './QuickAdd';
import { TaskCard } from './TaskCard';
import { useNearScreen } from './use-near-screen';

/** Above this many cards a column draws only those in view. */
export const VIRTUALIZE_ABOVE = 300;
const CARD_HEIGHT = 96;

function VirtualCards({ tasks, columnId, scroller }: { tasks: Task[]; columnId: string; scroller: React.RefObject<HTMLDivElement | null> }) {
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtual = useVirtualizer({ count: tasks.length, getScrollElement: () => scroller.current, estimateSize: () => CARD_HEIGHT, overscan: 8 });
  return (
    <div style={{ height: virtual.getTotalSize(), position: 'relative' }}>
      {virtual.getVirtualItems().map((row) => (
        <div key={tasks[row.index].id} style={{ position: 'absolute', top: row.start, left: 0, right: 0 }} data-index={row.index} ref={virtual.measureElement}>
          <TaskCard task={tasks[row.index]} columnId={columnId} />
        </div>
      ))}
    </div>
  );
}

export function TaskColumn({ column, highlighted, finishing }: { column: BoardColumn; highlighted: boolean; finishing: boolean }) {
  const { t } = useTranslation();
  const { group, hiddenScope, projectId } = useBoard();
  const hidden = useCollapsedColumnsStore((s) => (s.hidden[hiddenScope] ?? []).includes(column.id));
  const toggle = useCollapsedColumnsStore((s) => s.toggleColumn);
  const shell = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const near = useNearScreen(shell);
  const { tasks, loading, hasMore, loadMore, loadingMore } = useColumnData(column, near && !hidden);
  const [adding, setAdding] = useState(false);
  const [renaming, setRenaming] = useState(false);
  const { updateState } = useTaskStateUpdate(projectId);
  const sortable = useSortable({ id: `column:${column.id}`, data: { type: 'column', columnId: column.id }, disabled: group !== 'section' });
  const { setNodeRef: setDropRef } = useDroppable({ id: `drop:${column.id}`, data: { type: 'column-body', columnId: column.id } });
  const frame = useRef(0);
  const onScroll = useCallback(() => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      const el = scroller.current;
      if (el && el.scrollHeight - el.scrollTop - el.clientHeight < 200) void loadMore();
    });
  }, [loadMore]);
  // A column whose cards do not fill it yet cannot be scrolled to its end: ask for the next page.
  useEffect(() => {
    const el = scroller.current;
    if (hasMore && !loadingMore && el && el.scrollHeight <= el.clientHeight + 200) void loadMore();
  }, [hasMore, loadingMore, loadMore, tasks.length]);
  const close = useCallback(() => setAdding(false), []);
  const setShellRef = (node: HTMLDivElement | null) => {
    shell.current = node;
    sortable.setNodeRef(node);
  };

  if (hidden) {
    return (
      <div ref={setShellRef} className="qv-column qv-column--hidden" data-testid="task-column" data-column-id={column.id}>
        <PlainButton type="button" className="qv-icon-button" aria-label={t('tasks.column.show', { defaultValue: 'Show Column' })} onClick={() => toggle(hiddenScope, column.id)}>
          <Icon icon={Eye} size={14} />
        </PlainButton>
        <span className="qv-column__vertical-name">{column.value}</span>
        <span className="qv-column__count">{tasks.length}</span>
      </div>
    );
  }

  return (
    <div
      ref={setShellRef}
      className={`qv-column${highlighted ? (finishing ? ' qv-column--over-done' : ' qv-column--over') : ''}`}
      data-testid="task-column"
      data-column-id={column.id}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
    >
      <div className="qv-column__header" {...sortable.attributes} {...sortable.listeners}>
        {group === 'section' ? <span className="qv-state-dot" style={{ background: colorsIcon(column.icon) }} /> : null}
        {renaming ? (
          <Input
            autoFocus
            defaultValue={column.value ?? ''}
            aria-label={t('tasks.column.rename', { defaultValue: 'Edit Name' })}
            onPointerDown={(e) => e.stopPropagation()}
            onKeyDown={(e) => {
              if (e.key === 'Enter') (e.target as HTMLInputElement).blur();
              if (e.key === 'Escape') setRenaming(false);
            }}
            onBlur={(e) => {
              const value = e.target.value.trim();
              setRenaming(false);
              if (value && value !== column.value) void updateState(column.id, { value });
            }}
          />
        ) : (
          <span className="qv-column__name" data-testid="task-column-name">
            {column.value}
          </span>
        )}
        <span className="qv-column__count" data-testid="task-column-count">
          {near ? tasks.length : null}
        </span>
        <span className="qv-column__spacer" />
        {group === 'section' ? (
          <PlainButton type="button" className="qv-icon-button" aria-label={t('tasks.quick.open', { defaultValue: 'Quick Task' })} data-testid="column-quick-add" onPointerDown={(e) => e.stopPropagation()} onClick={() => setAdding(true)}>
            <Icon icon={Plus} size={14} />
          </PlainButton>
        ) : null}
        <ColumnMenu column={column} hidden={false} onRename={() => setRenaming(true)} onToggleHidden={() => toggle(hiddenScope, column.id)} />
      </div>
      {adding ? <QuickAdd column={column} shown={tasks} onClose={close} /> : null}
      <div ref={scroller} className="qv-column__cards" onScroll={onScroll}>
        <SortableContext id={column.id} items={tasks.map((task) => task.id)} strategy={verticalListSortingStrategy}>
          <div ref={setDropRef} className="qv-column__drop" data-testid="task-column-drop">
            {/* A column far off screen has not asked for its tasks yet: it is not known to be empty. */}
            {loading || !near ? (
              <div className="qv-skeleton" />
            ) : tasks.length === 0 ? (
              <div className="qv-column__empty">{t('tasks.column.empty', { defaultValue: 'There are no tasks in {{state}} at the moment', state: column.value ?? '' })}</div>
            ) : tasks.length > VIRTUALIZE_ABOVE ? (
              <VirtualCards tasks={tasks} columnId={column.id} scroller={scroller} />
            ) : (
              tasks.map((task) => <TaskCard key={task.id} task={task} columnId={column.id} />)
            )}
            {loadingMore ? <div className="qv-skeleton" /> : null}
          </div>
        </SortableContext>
        {!adding && group === 'section' ? (
          <PlainButton type="button" className="qv-column__quick" onClick={() => setAdding(true)}>
            + {t('tasks.quick.open', { defaultValue: 'Quick Task' })}
          </PlainButton>
        ) : null}
        {hasMore ? <span className="qv-column__more" aria-hidden /> : null}
      </div>
    </div>
  );
}
