import { Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router';
import type { Project, Task, User } from 'src/js/types';
import { Button, Icon, Input, Menu, MenuContent, MenuItem, MenuTrigger, useDialog } from 'src/tessel';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { useUsers } from 'src/hooks/users/use-users';
import { trackPointer } from 'src/hooks/tasks/celebrate';
import { useTaskBoardStore } from 'src/hooks/tasks/task-board-state';
import { useTaskModal } from 'src/hooks/tasks/task-modal';
import { useDisplay } from 'src/hooks/tasks/use-display';
import { useTaskColumns } from 'src/hooks/tasks/use-task-columns';
import { useTaskDragging } from 'src/hooks/tasks/use-task-dragging';
import { useTaskStateCreate } from 'src/hooks/tasks/use-task-state-create';
import { useTaskUpdate } from 'src/hooks/tasks/use-task-update';
import { BoardContext, type BoardContextValue } from './board-context';
import { DisplayMenu } from './DisplayMenu';
import { TaskBoard } from './TaskBoard';
import { TaskListView } from './TaskListView';
import './tasks.css';

/** The tasks screen of a space (or of all spaces): header, display settings, board or list. */
export function TasksScreen() {
  const { t } = useTranslation();
  const { project, id: listParam } = useParams();
  const inSpace = Boolean(project && project !== 'overview');
  const projectId = inSpace ? project! : null;
  const listId = inSpace ? (listParam ?? null) : null;
  const { filters, defaultFilters, handleFilter } = useDisplay('task');
  const { spaces, personalSpace, resolveProject } = useSpaceData();
  const { usersMap } = useUsers();
  const { user } = useCurrentUser();
  const { updateTask } = useTaskUpdate();
  const group = filters.group ?? 'section';
  const statesSpaceId = projectId ?? personalSpace?.id ?? null;
  const resolveUser = useCallback((id: string) => usersMap.get(id), [usersMap]);
  const { columns, sectionStates } = useTaskColumns(group, projectId, statesSpaceId, resolveUser);
  const { handleDragEnd, handleColumnDragEnd } = useTaskDragging(filters, columns, projectId, updateTask);
  const setBoard = useTaskBoardStore((s) => s.setBoard);
  const clearSelection = useTaskBoardStore((s) => s.clearSelection);
  const openTask = useTaskModal((s) => s.openTask);
  const { addSection } = useTaskStateCreate(projectId);
  const dialog = useDialog();

  useEffect(() => trackPointer(), []);
  useEffect(() => setBoard({ projectId, projectStates: columns, sectionStates }), [setBoard, projectId, columns, sectionStates]);
  useEffect(() => clearSelection(), [clearSelection, projectId, listId, filters.grid]);

  const resolveSpace = useCallback(
    (id: string | null | undefined) => (id ? (spaces.find((s) => s.id === id) ?? (resolveProject({ id }) as Project | undefined)) : undefined),
    [spaces, resolveProject],
  );
  const resolveTask = useCallback(
    (task: Task): Task => ({
      ...task,
      users: (task.users ?? []).map((u) => ({ ...(usersMap.get(u.id) ?? {}), ...u }) as User),
      project: task.project?.id ? (resolveSpace(task.project.id) ?? task.project) : task.project,
    }),
    [usersMap, resolveSpace],
  );

  const context = useMemo<BoardContextValue>(
    () => ({
      projectId,
      targetSpaceId: projectId ?? personalSpace?.id ?? null,
      listId,
      group,
      filters,
      sectionStates,
      me: user,
      resolveTask,
      resolveSpace,
      updateTask,
      hiddenScope: projectId ?? 'personal',
    }),
    [projectId, personalSpace?.id, listId, group, filters, sectionStates, user, resolveTask, resolveSpace, updateTask],
  );

  const newSection = () =>
    dialog.openDialog({
      variant: 'creation',
      title: t('tasks.section.new', { defaultValue: 'New Section' }),
      description: t('tasks.section.new', { defaultValue: 'New Section' }),
      primaryButton: { text: t('tasks.section.create', { defaultValue: 'Create' }), onClick: (name) => name.trim() && addSection(name.trim(), sectionStates) },
      secondaryButton: { text: t('tasks.section.discard', { defaultValue: 'Discard' }) },
    });

  return (
    <BoardContext.Provider value={context}>
      <section className="qv-mainscreen qv-tasks" data-testid="main-tasks">
        <header className="qv-tasks__header">
          <h1 className="qv-mainscreen__title">{t('sidebar.tasks')}</h1>
          <Input
            className="qv-tasks__search"
            placeholder={t('tasks.search', { defaultValue: 'Search' })}
            value={filters.search ?? ''}
            onChange={(e) => handleFilter({ search: e.target.value })}
            data-testid="tasks-search"
          />
          <Menu>
            <MenuTrigger asChild>
              <Button variant="secondary" size="small" aria-label={t('tasks.add', { defaultValue: 'Add' })} data-testid="tasks-plus">
                <Icon icon={Plus} size={14} />
              </Button>
            </MenuTrigger>
            <MenuContent>
              <MenuItem onSelect={() => openTask({ initial: { project: projectId ? { id: projectId } : undefined } })}>
                {t('tasks.newTask', { defaultValue: 'New Task' })}
              </MenuItem>
              {inSpace ? <MenuItem onSelect={newSection}>{t('tasks.section.new', { defaultValue: 'New Section' })}</MenuItem> : null}
            </MenuContent>
          </Menu>
          <DisplayMenu filters={filters} defaults={defaultFilters} onChange={handleFilter} inSpace={inSpace} />
        </header>
        {filters.grid ? (
          <div className="qv-tasks__board-wrap">
            <TaskBoard columns={columns} onCardDrop={handleDragEnd} onColumnDrop={handleColumnDragEnd} />
            {group === 'section' && inSpace ? (
              <Button variant="ghost" size="small" className="qv-board__new-section" onClick={newSection}>
                + {t('tasks.section.new', { defaultValue: 'New Section' })}
              </Button>
            ) : null}
          </div>
        ) : (
          <TaskListView columns={columns} onCardDrop={handleDragEnd} />
        )}
      </section>
    </BoardContext.Provider>
  );
}
