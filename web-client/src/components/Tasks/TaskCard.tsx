import { useSortable } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { CheckCircle2, Circle, GitBranch, Paperclip } from 'lucide-react';
import { memo } from 'react';
import { PRIORITIES, type Task } from 'src/js/types';
import { Avatar, Icon, PlainButton } from 'src/tessel';
import { useSubtaskCount } from 'src/hooks/tasks/task-board-state';
import { useTaskModal } from 'src/hooks/tasks/task-modal';
import { useTaskComplete } from 'src/hooks/tasks/use-task-complete';
import { taskCode } from 'src/hooks/tasks/task-code';
import { useBoard } from './board-context';
import { DueLabel } from './DueLabel';
import { TaskMenu } from './TaskMenu';

export function AssigneeStack({ users }: { users: Task['users'] }) {
  const list = users ?? [];
  const shown = list.length > 3 ? list.slice(0, 2) : list.slice(0, 3);
  return (
    <span className="qv-task-card__avatars">
      {shown.map((u) => (
        <Avatar key={u.id} src={u.profileImg} name={[u.firstname, u.lastname].filter(Boolean).join(' ') || u.email || '?'} size={22} />
      ))}
      {list.length > 3 ? <span className="qv-task-card__more">+{list.length - 2}</span> : null}
    </span>
  );
}

export function CompleteButton({ task }: { task: Task }) {
  const { isCompleted, canComplete, toggleCompleted } = useTaskComplete(task);
  if (!canComplete) return null;
  return <CompleteToggle completed={isCompleted} onToggle={toggleCompleted} />;
}

/** The round complete button, told whether the task is complete: a list works that out for its rows. */
export function CompleteToggle({ completed, onToggle }: { completed: boolean; onToggle: () => void }) {
  return (
    <PlainButton
      type="button"
      className="qv-task-complete"
      aria-label={completed ? 'Mark as not complete' : 'Mark as complete'}
      data-testid="task-complete"
      onPointerDown={(e) => e.stopPropagation()}
      onClick={(e) => {
        e.stopPropagation();
        onToggle();
      }}
    >
      <Icon icon={completed ? CheckCircle2 : Circle} size={16} />
    </PlainButton>
  );
}

function CardBody({ task }: { task: Task }) {
  const { resolveSpace, sectionStates } = useBoard();
  const subtasks = useSubtaskCount(task.id);
  const space = resolveSpace(task.project?.id);
  const priority = PRIORITIES.find((p) => p.value === task.priority && p.value !== null);
  const tags = (task.tags ?? []).filter((tag) => tag.name);
  return (
    <>
      {task.cover ? <img className="qv-task-card__cover" src={task.cover} alt="" /> : null}
      <div className="qv-task-card__top">
        <span className="qv-task-card__code">{taskCode(task, space)}</span>
        <span className="qv-task-card__actions">
          {sectionStates.length ? <CompleteButton task={task} /> : null}
          <TaskMenu task={task} />
        </span>
      </div>
      <div className="qv-task-card__name" data-testid="task-card-name">
        {task.name}
      </div>
      {task.parentTask?.name ? <div className="qv-task-card__parent">↳ {task.parentTask.name}</div> : null}
      {tags.length ? (
        <div className="qv-task-card__tags">
          {tags.map((tag) => (
            <span key={tag.id} className="qv-tag" style={{ background: tag.color ?? undefined }}>
              {tag.name}
            </span>
          ))}
        </div>
      ) : null}
      <div className="qv-task-card__meta">
        {priority ? <span className={`qv-flag qv-flag--${priority.flag}`} title={priority.name}>⚑</span> : null}
        <DueLabel deadline={task.deadline} />
        {task.files?.length ? (
          <span className="qv-task-card__count">
            <Icon icon={Paperclip} size={12} /> {task.files.length}
          </span>
        ) : null}
        {subtasks ? (
          <span className="qv-task-card__count" data-testid="task-subtask-count">
            <Icon icon={GitBranch} size={12} /> {subtasks}
          </span>
        ) : null}
        <AssigneeStack users={task.users} />
      </div>
    </>
  );
}

export const TaskCardView = memo(function TaskCardView({ task, overlay = false }: { task: Task; overlay?: boolean }) {
  return (
    <div className={`qv-task-card${overlay ? ' qv-task-card--lifted' : ''}`} style={{ borderLeftColor: task.color ?? undefined }}>
      <CardBody task={task} />
    </div>
  );
});

/** A card in a board column: sortable, opens the task dialog on click. */
export const TaskCard = memo(function TaskCard({ task, columnId }: { task: Task; columnId: string }) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id: task.id,
    data: { type: 'card', columnId },
  });
  const openTask = useTaskModal((s) => s.openTask);
  return (
    <div
      ref={setNodeRef}
      className="qv-task-card-slot"
      data-testid="task-card"
      data-task-id={task.id}
      style={{ transform: CSS.Translate.toString(transform), transition, opacity: isDragging ? 0.4 : 1 }}
      onClick={() => openTask({ id: task.id })}
      {...attributes}
      {...listeners}
    >
      <TaskCardView task={task} />
    </div>
  );
});
