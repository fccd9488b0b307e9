import { MoreHorizontal } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { Project, Task } from 'src/js/types';
import { Icon, Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger, PlainButton } from 'src/tessel';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { useTagData } from 'src/hooks/tags/use-tag-data';
import { useSaveAsTemplate } from 'src/hooks/templates/use-save-as-template';
import { branchName, taskCode } from 'src/hooks/tasks/task-code';
import { useTaskComplete } from 'src/hooks/tasks/use-task-complete';
import { useTaskDialogs } from 'src/hooks/tasks/use-task-dialogs';
import { useTaskDuplicate } from 'src/hooks/tasks/use-task-duplicate';
import { useTaskUpdate } from 'src/hooks/tasks/use-task-update';

function copy(text: string) {
  if (text) void navigator.clipboard?.writeText(text).catch(() => undefined);
}

function MenuLabel({ children }: { children: string }) {
  return <div className="qv-menu-label">{children}</div>;
}

interface TaskMenuProps {
  task: Task;
  showMove?: boolean;
}

/**
 * The task menu of cards, rows and the dialog. Until it is first opened only its button is
 * drawn: every row of a long list has one, and the menu's services (spaces, lists, states and
 * the edit operations) would otherwise be set up for each row as it scrolls into view.
 */
export function TaskMenu(props: TaskMenuProps) {
  const { t } = useTranslation();
  return <TaskMenuButton {...props} label={t('tasks.menu.open', { defaultValue: 'Task menu' })} />;
}

/** The menu's button with its label given, for a list that translates it once for all its rows. */
export function TaskMenuButton({ label, ...props }: TaskMenuProps & { label: string }) {
  const [armed, setArmed] = useState(false);
  if (armed) return <LoadedTaskMenu {...props} />;
  const arm = (e: { stopPropagation: () => void }) => {
    e.stopPropagation();
    setArmed(true);
  };
  return (
    <PlainButton
      type="button"
      className="qv-icon-button"
      aria-label={label}
      aria-haspopup="menu"
      data-testid="task-menu"
      onPointerDown={arm}
      onClick={(e) => e.stopPropagation()}
      onKeyDown={(e: KeyboardEvent) => (e.key === 'Enter' || e.key === ' ' || e.key === 'ArrowDown') && (e.preventDefault(), arm(e))}
    >
      <Icon icon={MoreHorizontal} size={14} />
    </PlainButton>
  );
}

function LoadedTaskMenu({ task, showMove = true }: TaskMenuProps) {
  const { t } = useTranslation();
  const { spaces } = useSpaceData();
  const space = spaces.find((s) => s.id === task.project?.id);
  const { lists } = useTagData(task.project?.id);
  const { isCompleted, canComplete, toggleCompleted } = useTaskComplete(task);
  const { updateTask, moveProject } = useTaskUpdate();
  const { duplicateTask } = useTaskDuplicate();
  const { handleDeleteTask } = useTaskDialogs();
  const { saveAsTemplate } = useSaveAsTemplate();
  const members = (space?.users ?? []).filter((u) => u.firstname || u.lastname);
  const assigned = new Set((task.users ?? []).map((u) => u.id));
  const targets: Project[] = [...spaces.filter((s) => s.isPersonal), ...spaces.filter((s) => !s.isPersonal)].filter((s) => s.id !== task.project?.id);

  return (
    <Menu defaultOpen>
      <MenuTrigger asChild>
        <PlainButton type="button" className="qv-icon-button" aria-label={t('tasks.menu.open', { defaultValue: 'Task menu' })} data-testid="task-menu" onPointerDown={(e) => e.stopPropagation()} onClick={(e) => e.stopPropagation()}>
          <Icon icon={MoreHorizontal} size={14} />
        </PlainButton>
      </MenuTrigger>
      <MenuContent align="end">
        {canComplete ? (
          <MenuItem onSelect={toggleCompleted}>
            {isCompleted ? t('tasks.menu.notComplete', { defaultValue: 'Mark as not complete' }) : t('tasks.menu.complete', { defaultValue: 'Mark as complete' })}
          </MenuItem>
        ) : null}
        <MenuItem onSelect={() => void duplicateTask(task.id)}>{t('tasks.menu.duplicate', { defaultValue: 'Duplicate' })}</MenuItem>
        {showMove && targets.length ? (
          <>
            <MenuSeparator />
            <MenuLabel>{t('tasks.menu.moveTo', { defaultValue: 'Move to' })}</MenuLabel>
            {targets.map((target) => (
              <MenuItem key={target.id} onSelect={() => void moveProject(task, target)}>
                {target.name}
              </MenuItem>
            ))}
          </>
        ) : null}
        <MenuSeparator />
        <MenuLabel>{t('tasks.menu.addToList', { defaultValue: 'Add To List' })}</MenuLabel>
        {lists.length ? (
          lists.map((list) => (
            <MenuItem key={list.id} onSelect={() => void updateTask({ id: task.id, sprint: task.sprint?.id === list.id ? null : list.id })}>
              {task.sprint?.id === list.id ? '✓ ' : ''}
              {list.name}
            </MenuItem>
          ))
        ) : (
          <MenuItem disabled>{t('tasks.menu.noLists', { defaultValue: 'No lists found' })}</MenuItem>
        )}
        {lists.length ? <MenuItem onSelect={() => void updateTask({ id: task.id, sprint: null })}>{t('tasks.menu.unassignList', { defaultValue: 'Unassign List' })}</MenuItem> : null}
        <MenuSeparator />
        <MenuLabel>{t('tasks.menu.assign', { defaultValue: 'Assign to' })}</MenuLabel>
        {members.length ? (
          members.map((member) => (
            <MenuItem
              key={member.id}
              onSelect={() =>
                void updateTask({ id: task.id, users: assigned.has(member.id) ? [...assigned].filter((id) => id !== member.id) : [...assigned, member.id] })
              }
            >
              {assigned.has(member.id) ? '✓ ' : ''}
              {[member.firstname, member.lastname].filter(Boolean).join(' ')}
            </MenuItem>
          ))
        ) : (
          <MenuItem disabled>{t('tasks.menu.allAssigned', { defaultValue: 'All users are Assigned' })}</MenuItem>
        )}
        <MenuSeparator />
        <MenuItem disabled={!task.idCode} onSelect={() => copy(taskCode(task, space))}>
          {t('tasks.menu.copyId', { defaultValue: 'Copy ID' })}
        </MenuItem>
        <MenuItem onSelect={() => copy(branchName(task, space))}>{t('tasks.menu.copyBranch', { defaultValue: 'Copy branch name' })}</MenuItem>
        <MenuItem onSelect={() => copy(`${window.location.origin}/${task.project?.id}/tasks?t=${task.id}`)}>{t('tasks.menu.copyUrl', { defaultValue: 'Copy URL' })}</MenuItem>
        <MenuItem onSelect={() => void saveAsTemplate({ type: 'task', name: task.name ?? '', task })}>{t('tasks.menu.saveTemplate', { defaultValue: 'Save as template' })}</MenuItem>
        <MenuSeparator />
        <MenuItem danger onSelect={() => handleDeleteTask(task)}>
          {t('tasks.menu.delete', { defaultValue: 'Delete' })}
        </MenuItem>
      </MenuContent>
    </Menu>
  );
}
