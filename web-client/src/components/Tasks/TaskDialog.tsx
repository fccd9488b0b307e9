import { useQuery } from '@apollo/client';
import { ChevronLeft, ChevronRight, Image as ImageIcon, X } from 'lucide-react';
import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router';
import { GET_TASK } from 'src/js/queries';
import { PRIORITIES, SPACE_COLORS, type Task, type TrackingTime, type User } from 'src/js/types';
import { Button, Checkbox, dispatchToast, Icon, Input, PlainButton, Select, useDialog } from 'src/tessel';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { useTagData } from 'src/hooks/tags/use-tag-data';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { useUsers } from 'src/hooks/users/use-users';
import { displayableCover } from 'src/hooks/tasks/cover-file';
import { defaultState } from 'src/hooks/tasks/default-state';
import { convertTime, formatEstimate } from 'src/hooks/tasks/estimate';
import { useTaskBoardStore } from 'src/hooks/tasks/task-board-state';
import { taskCode } from 'src/hooks/tasks/task-code';
import { useTaskModal, type TaskDialogPayload } from 'src/hooks/tasks/task-modal';
import { editVariables, useTaskDraft, type TaskDraft } from 'src/hooks/tasks/use-task-draft';
import { useTaskCreate } from 'src/hooks/tasks/use-task-create';
import { useTaskData } from 'src/hooks/tasks/use-task-data';
import { useTaskFollow } from 'src/hooks/tasks/use-task-follow';
import { useTaskStates } from 'src/hooks/tasks/use-task-states';
import { useTaskUpdate } from 'src/hooks/tasks/use-task-update';
import { CoverPicker } from './CoverPicker';
import { GithubSection } from './GithubSection';
import { ParentSearch, type ParentMode } from './ParentSearch';
import { RepeatPicker } from './RepeatPicker';
import { stateOptions } from './StateDot';
import { SubtaskPanel } from './SubtaskPanel';
import { TaskChat } from './TaskChat';
import { TaskAttachments } from './TaskAttachments';
import { TaskDescriptionSlot } from './TaskDescriptionSlot';
import { TaskMenu } from './TaskMenu';
import { TaskTemplatePicker } from './TemplatePicker';
import { TimeTracking } from './TimeTracking';

function dateInput(value: string | null | undefined): string {
  if (!value) return '';
  const d = new Date(value);
  if (Number.isNaN(d.getTime())) return '';
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

function fromDateInput(value: string): string | null {
  if (!value) return null;
  const [y, m, d] = value.split('-').map(Number);
  return new Date(y, m - 1, d).toISOString();
}

/** The dashboard's modal `task`: the dialog of the task it names, or of a new task. */
export default function TaskModal() {
  const payload = useTaskModal((s) => s.payload);
  if (!payload) return null;
  return <TaskDialog key={payload.id ?? 'new'} payload={payload} />;
}

function TaskDialog({ payload }: { payload: TaskDialogPayload }) {
  const { t } = useTranslation();
  const close = useTaskModal((s) => s.closeTask);
  const openTask = useTaskModal((s) => s.openTask);
  const { project: routeProject, id: routeList } = useParams();
  const { user } = useCurrentUser();
  const { usersMap, users } = useUsers();
  const { spaces, personalSpace } = useSpaceData();
  const taskQuery = useQuery<{ getTask: Task | null }>(GET_TASK, { variables: { id: payload.id }, skip: !payload.id, fetchPolicy: 'cache-and-network' });
  const resolveTask = useCallback(
    (task: Task): Task => ({ ...task, users: (task.users ?? []).map((u) => ({ ...(usersMap.get(u.id) ?? {}), ...u }) as User) }),
    [usersMap],
  );
  const savedProjectId = taskQuery.data?.getTask?.project?.id;
  const { task: saved, tasks: spaceTasks } = useTaskData({ projectId: savedProjectId, taskId: payload.id, forceTask: Boolean(payload.id), resolveTask });

  const [randomColor] = useState(() => SPACE_COLORS[Math.floor(Math.random() * SPACE_COLORS.length)]);
  const initial = useMemo<TaskDraft | undefined>(() => {
    if (payload.id) return undefined;
    const given = payload.initial ?? {};
    const spaceId = given.project?.id ?? (routeProject && routeProject !== 'overview' ? routeProject : personalSpace?.id);
    return {
      deadline: new Date().toISOString(),
      users: user ? [user] : [],
      sprint: routeList && routeList !== 'unassigned' ? { id: routeList } : null,
      color: randomColor,
      ...given,
      project: spaceId ? { id: spaceId } : undefined,
    };
  }, [payload, routeProject, routeList, personalSpace?.id, user, randomColor]);
  const { draft, edit, setDraft } = useTaskDraft(saved, initial);
  const isNew = !payload.id;
  const spaceId = draft.project?.id ?? null;
  const { states } = useTaskStates(spaceId);
  const state = draft.stateProject?.id ? draft.stateProject : isNew ? defaultState(states) : undefined;
  const { lists, spaceTags } = useTagData(spaceId);
  const space = spaces.find((s) => s.id === spaceId);
  const members = useMemo(() => (space?.users?.length ? space.users : users).filter((u) => u.id !== 'assistant'), [space, users]);
  const { setTask } = useTaskCreate();
  const { moveProject } = useTaskUpdate();
  const follow = useTaskFollow(saved);
  const dialog = useDialog();
  const [repeatOpen, setRepeatOpen] = useState(false);
  const [coverOpen, setCoverOpen] = useState(false);
  const [parentMode, setParentMode] = useState<ParentMode | null>(null);
  const [estimateText, setEstimateText] = useState('');
  const yjs = useRef<string | null>(null);
  const columnTasks = useTaskBoardStore((s) => s.columnTasks);
  const projectStates = useTaskBoardStore((s) => s.projectStates);

  const topLevel = saved?.parentTask?.id ? spaceTasks.find((x) => x.id === saved.parentTask!.id) : saved;
  const subtasks = topLevel ? spaceTasks.filter((x) => x.parentTask?.id === topLevel.id) : [];

  const stepTo = (direction: 1 | -1) => {
    const ordered = projectStates.flatMap((c) => columnTasks[c.id] ?? []);
    const index = ordered.findIndex((x) => x.id === payload.id);
    if (index < 0 || ordered.length < 2) return;
    openTask({ id: ordered[(index + direction + ordered.length) % ordered.length].id });
  };

  const create = () => {
    const name = (draft.name ?? '').trim();
    if (!name) {
      dispatchToast({ variant: 'info', title: t('tasks.quick.emptyTitle', { defaultValue: 'Task Name ' }), description: t('tasks.quick.empty', { defaultValue: 'cannot be empty' }) });
      return;
    }
    const now = Date.now();
    const { id: _ignored, ...fields } = editVariables('new', { ...draft, stateProject: state ?? states[0] ?? null });
    const { id } = setTask({
      ...fields,
      name,
      project: spaceId ?? personalSpace?.id,
      isTemplate: payload.isTemplate || undefined,
      yjsState: yjs.current ?? undefined,
      positionSection: now,
      positionDuedate: now,
      positionAsignee: now,
    });
    payload.onCreated?.({ id, name });
    close();
  };

  const requestClose = () => {
    if (isNew && draft.isUpdated) {
      const name = draft.name || 'Task';
      dialog.openDialog({
        title: name,
        body: `${t('tasks.dialog.discardText', { defaultValue: 'Are you sure you want to discard changes in' })} ${name}?`,
        primaryButton: { text: t('tasks.dialog.discard', { defaultValue: 'Discard' }), variant: 'danger', onClick: close },
        secondaryButton: { text: t('tasks.dialog.cancel', { defaultValue: 'Cancel' }) },
      });
      return;
    }
    close();
  };

  const toggleUser = (member: User) => {
    if (!member.firstname && !member.lastname) {
      dispatchToast({ variant: 'info', title: t('tasks.assign.register', { defaultValue: 'User must register first' }), description: t('tasks.assign.registerText', { defaultValue: 'This user needs to complete registration before being invited to a space.' }) });
      return;
    }
    const current = draft.users ?? [];
    edit({ users: current.some((u) => u.id === member.id) ? current.filter((u) => u.id !== member.id) : [...current, member] });
  };

  const changeSpace = (targetId: string) => {
    const target = spaces.find((s) => s.id === targetId);
    if (!target) return;
    if (isNew) edit({ project: target, stateProject: null, sprint: null, tags: [] });
    else if (saved) void moveProject(saved, target);
  };

  const estimate = estimateText ? convertTime(estimateText) : null;
  const bareNumber = /^\s*\d+(?:[.,]\d+)?\s*$/.test(estimateText) ? estimateText.trim() : null;
  const entries = (draft.trackingTimes ?? []) as TrackingTime[];
  // A listed task carries no cover; the single-task query does.
  const storedCover = draft.cover !== undefined ? draft.cover : taskQuery.data?.getTask?.cover;
  const cover = displayableCover(storedCover);
  const setCover = (value: string) => {
    edit({ cover: value });
    setCoverOpen(false);
  };

  return (
    <div className="qv-task-dialog__backdrop" onPointerDown={(e) => e.target === e.currentTarget && requestClose()}>
      <div className="qv-task-dialog" role="dialog" aria-label={draft.name ?? 'Task'} data-testid="task-dialog" data-task-id={payload.id ?? ''}>
        <header className="qv-task-dialog__header">
          {payload.isTemplate ? <span className="qv-chip">{t('tasks.dialog.template', { defaultValue: 'Template' })}</span> : null}
          {!payload.isTemplate ? (
            <Select
              aria-label={t('workspace.space', { defaultValue: 'Space' })}
              value={spaceId ?? ''}
              options={spaces.map((s) => ({ value: s.id, label: s.name ?? '' }))}
              onChange={changeSpace}
              data-testid="dialog-space"
            />
          ) : null}
          {!payload.isTemplate ? (
            <Select
              aria-label={t('workspace.list', { defaultValue: 'List' })}
              value={draft.sprint?.id ?? ''}
              options={[{ value: '', label: t('tasks.menu.noList', { defaultValue: 'No list' }) }, ...lists.map((l) => ({ value: l.id, label: l.name ?? '' }))]}
              onChange={(id) => edit({ sprint: id ? { id } : null })}
              data-testid="dialog-list"
            />
          ) : null}
          {isNew && !payload.isTemplate ? <TaskTemplatePicker onPick={(values) => edit(values)} /> : null}
          {saved?.parentTask?.name ? <span className="qv-task-dialog__path">{saved.parentTask.name} /</span> : null}
          {saved ? <span className="qv-task-dialog__code">[{taskCode(saved, space)}]</span> : null}
          <span className="qv-column__spacer" />
          {saved ? (
            <>
              <PlainButton type="button" className="qv-icon-button" aria-label="Previous task" onClick={() => stepTo(-1)}>
                <Icon icon={ChevronLeft} size={16} />
              </PlainButton>
              <PlainButton type="button" className="qv-icon-button" aria-label="Next task" onClick={() => stepTo(1)}>
                <Icon icon={ChevronRight} size={16} />
              </PlainButton>
              <TaskMenu task={saved} showMove={!saved.parentTask?.id} />
            </>
          ) : null}
          <PlainButton
            type="button"
            className="qv-icon-button"
            aria-label={t('tasks.cover.button', { defaultValue: 'Cover' })}
            aria-expanded={coverOpen}
            onClick={() => setCoverOpen((open) => !open)}
            data-testid="task-cover-button"
          >
            <Icon icon={ImageIcon} size={16} />
          </PlainButton>
          <PlainButton type="button" className="qv-icon-button" aria-label="Close" onClick={requestClose} data-testid="task-dialog-close">
            <Icon icon={X} size={16} />
          </PlainButton>
        </header>
        {coverOpen ? <CoverPicker title={draft.name || 'Task'} hasCover={Boolean(storedCover)} onPick={setCover} onRemove={() => setCover('')} spaceId={spaceId} /> : null}
        {cover ? <img className="qv-task-dialog__cover" src={cover} alt="" data-testid="task-cover" /> : null}
        <div className="qv-task-dialog__body">
          {topLevel ? <SubtaskPanel parent={topLevel} subtasks={subtasks} meId={user?.id} /> : null}
          <div className="qv-task-dialog__main">
            <Input
              className="qv-task-dialog__name"
              placeholder={t('tasks.dialog.name', { defaultValue: 'Task Name' })}
              value={draft.name ?? ''}
              onChange={(e) => (isNew ? edit({ name: e.target.value }) : setDraft((d) => ({ ...d, name: e.target.value })))}
              onBlur={() => !isNew && saved && draft.name !== saved.name && edit({ name: draft.name ?? '' })}
              onKeyDown={(e) => e.key === 'Enter' && (e.target as HTMLInputElement).blur()}
              data-testid="task-name"
            />
            <dl className="qv-task-props">
              <dt>{t('tasks.props.state', { defaultValue: 'State' })}</dt>
              <dd>
                <Select
                  aria-label={t('tasks.props.state', { defaultValue: 'State' })}
                  value={state?.id ?? ''}
                  options={stateOptions(states)}
                  onChange={(id) => edit({ stateProject: states.find((s) => s.id === id) ?? { id } })}
                  data-testid="task-state"
                />
              </dd>
              <dt>{t('tasks.props.assignees', { defaultValue: 'Assignees' })}</dt>
              <dd className="qv-task-props__users" data-testid="task-assignees">
                {members.map((member) => {
                  const on = (draft.users ?? []).some((u) => u.id === member.id);
                  return (
                    <PlainButton type="button" key={member.id} className={`qv-chip${on ? ' qv-chip--on' : ''}`} aria-pressed={on} onClick={() => toggleUser(member)}>
                      {member.firstname || member.lastname ? [member.firstname, member.lastname].filter(Boolean).join(' ') : member.email}
                    </PlainButton>
                  );
                })}
              </dd>
              <dt>{t('tasks.props.due', { defaultValue: 'Due Date' })}</dt>
              <dd>
                <Input type="date" aria-label={t('tasks.props.due', { defaultValue: 'Due Date' })} value={dateInput(draft.deadline)} onChange={(e) => edit(e.target.value ? { deadline: fromDateInput(e.target.value) } : { deadline: null, recurrentFrequency: null, recurrentAmount: null })} data-testid="task-due" />
                <PlainButton
                  type="button"
                  className="qv-link-button"
                  data-testid="set-recurring"
                  onClick={() => {
                    if (!draft.deadline) edit({ deadline: fromDateInput(dateInput(new Date().toISOString())) });
                    setRepeatOpen(true);
                  }}
                >
                  {draft.recurrentFrequency
                    ? draft.recurrentFrequency === 'days'
                      ? `${t('tasks.repeat.everyLabel', { defaultValue: 'Every' })} ${draft.recurrentAmount ?? 1} days`
                      : `${t('tasks.repeat.repeats', { defaultValue: 'Repeats' })} ${draft.recurrentFrequency}`
                    : t('tasks.repeat.set', { defaultValue: 'Set recurring' })}
                </PlainButton>
                {repeatOpen ? (
                  <RepeatPicker
                    task={draft}
                    onCancel={() => setRepeatOpen(false)}
                    onSave={(changes) => {
                      edit(changes);
                      setRepeatOpen(false);
                    }}
                  />
                ) : null}
              </dd>
              <dt>{t('tasks.props.priority', { defaultValue: 'Priority' })}</dt>
              <dd>
                <Select
                  aria-label={t('tasks.props.priority', { defaultValue: 'Priority' })}
                  value={draft.priority === null || draft.priority === undefined ? '' : String(draft.priority)}
                  options={[
                    { value: '', label: t('tasks.priority.none', { defaultValue: 'No priority set' }) },
                    ...PRIORITIES.filter((p) => p.value !== null).map((p) => ({ value: String(p.value), label: p.name })),
                  ]}
                  onChange={(value) => edit({ priority: value === '' ? null : (Number(value) as Task['priority']) })}
                  data-testid="task-priority"
                />
              </dd>
              <dt>{t('tasks.props.estimate', { defaultValue: 'Estimated' })}</dt>
              <dd>
                <span data-testid="task-estimate">{formatEstimate(draft.length) || t('tasks.estimate.none', { defaultValue: 'No estimation set' })}</span>
                <Input placeholder={t('tasks.estimate.hint', { defaultValue: 'Type an estimated time' })} value={estimateText} onChange={(e) => setEstimateText(e.target.value)} data-testid="task-estimate-input" />
                {!estimateText
                  ? ['1h', '1d', '1w'].map((s) => (
                      <PlainButton type="button" key={s} className="qv-chip" onClick={() => edit({ length: convertTime(s) })}>
                        {s}
                      </PlainButton>
                    ))
                  : bareNumber
                    ? ['h', 'd', 'w'].map((u) => (
                        <PlainButton type="button" key={u} className="qv-chip" onClick={() => { edit({ length: convertTime(`${bareNumber}${u}`) }); setEstimateText(''); }}>
                          {bareNumber}
                          {u}
                        </PlainButton>
                      ))
                    : estimate ? (
                        <PlainButton type="button" className="qv-chip" data-testid="task-estimate-apply" onClick={() => { edit({ length: estimate }); setEstimateText(''); }}>
                          {formatEstimate(estimate)}
                        </PlainButton>
                      ) : null}
              </dd>
              <dt>{t('tasks.props.tags', { defaultValue: 'Tags' })}</dt>
              <dd>
                {spaceTags.map((tag) => {
                  const on = (draft.tags ?? []).some((x) => x.id === tag.id);
                  return (
                    <PlainButton type="button" key={tag.id} className={`qv-tag${on ? ' qv-tag--on' : ''}`} style={{ background: tag.color ?? undefined }} onClick={() => edit({ tags: on ? (draft.tags ?? []).filter((x) => x.id !== tag.id) : [...(draft.tags ?? []), tag] })}>
                      {tag.name}
                    </PlainButton>
                  );
                })}
              </dd>
              {!payload.isTemplate && saved ? (
                <>
                  <dt>{t('tasks.props.time', { defaultValue: 'Track Time' })}</dt>
                  <dd>
                    <TimeTracking task={saved} me={user} entries={entries} onEntriesChange={(list) => edit({ trackingTimes: list })} />
                  </dd>
                </>
              ) : null}
            </dl>
            {saved ? (
              <div className="qv-task-dialog__relations">
                {parentMode ? (
                  <ParentSearch task={saved} mode={parentMode} onDone={() => setParentMode(null)} />
                ) : (
                  <>
                    <PlainButton type="button" className="qv-link-button" onClick={() => setParentMode('sub')}>
                      {t('tasks.menu.subIssueOf', { defaultValue: 'Mark as sub-issue of...' })}
                    </PlainButton>
                    <PlainButton type="button" className="qv-link-button" onClick={() => setParentMode('parent')}>
                      {t('tasks.menu.parentOf', { defaultValue: 'Mark as parent of...' })}
                    </PlainButton>
                  </>
                )}
              </div>
            ) : null}
            <TaskDescriptionSlot taskId={payload.id} spaceId={spaceId} title={draft.name ?? undefined} onDraftState={(state) => (yjs.current = state)} />
            {saved ? (
              <label className="qv-follow" title={follow.getTooltipText()}>
                <Checkbox checked={follow.isSubscribed} disabled={follow.isAssignedUser} onCheckedChange={follow.handleSubscribeSwitch} data-testid="task-follow" />
                {follow.getSwitchLabel()}
              </label>
            ) : null}
            {saved && !saved.parentTask?.id ? <GithubSection taskId={saved.id} links={saved.githubLinks ?? []} refetch={() => taskQuery.refetch()} /> : null}
            {saved ? <TaskAttachments taskId={saved.id} spaceId={spaceId} fileIds={(saved.files ?? []).map((file) => file.id)} /> : null}
            {isNew ? (
              <div className="qv-task-dialog__footer">
                <Button onClick={create} data-testid="task-create">
                  {payload.isTemplate ? t('tasks.dialog.saveTemplate', { defaultValue: 'Save to template' }) : t('tasks.newTask', { defaultValue: 'New Task' })}
                </Button>
              </div>
            ) : null}
          </div>
          {saved && !payload.isTemplate ? <TaskChat taskId={saved.id} spaceId={saved.project?.id ?? spaceId} /> : null}
        </div>
      </div>
    </div>
  );
}
