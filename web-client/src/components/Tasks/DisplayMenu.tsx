import { ArrowDown, ArrowUp, SlidersHorizontal, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { PRIORITIES, type FilterType } from 'src/js/types';
import { Button, Icon, Input, PlainButton } from 'src/tessel';
import { differsFromDefaults } from 'src/hooks/tasks/display-settings';
import { useTagData } from 'src/hooks/tags/use-tag-data';
import { useBoard } from './board-context';

const ORDERS = [
  ['default', 'Default'],
  ['duedate', 'Due Date'],
  ['name', 'Name'],
  ['assignee', 'Assignee'],
  ['priority', 'Priority'],
  ['sprint', 'Sprint'],
] as const;
const GROUPS = [
  ['section', 'Section'],
  ['assignee', 'Assignee'],
  ['duedate', 'Due Date'],
] as const;
const WINDOWS = [
  ['all', 'All'],
  ['day', 'Yesterday'],
  ['week', 'Last Week'],
  ['month', 'Last Month'],
] as const;
const WINDOW_CHIP: Record<string, string> = { day: 'yesterday', week: 'last week', month: 'last month' };

export interface DisplayMenuProps {
  filters: FilterType;
  defaults: FilterType;
  onChange: (next: FilterType) => void;
  inSpace: boolean;
}

/** The "Display" button: view, filter, grouping, order and completed window, with chips for what differs. */
export function DisplayMenu({ filters, defaults, onChange, inSpace }: DisplayMenuProps) {
  const { t } = useTranslation();
  const { projectId, resolveSpace, me } = useBoard();
  const { lists, spaceTags } = useTagData(projectId);
  const [open, setOpen] = useState(false);
  const [tagSearch, setTagSearch] = useState('');
  const panel = useRef<HTMLDivElement>(null);
  const members = (resolveSpace(projectId)?.users ?? []).filter((u) => u.firstname || u.lastname);

  useEffect(() => {
    if (!open) return;
    const outside = (e: PointerEvent) => {
      if (panel.current && !panel.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', outside);
    return () => document.removeEventListener('pointerdown', outside);
  }, [open]);

  const choose = (next: FilterType) => {
    onChange(next);
    setOpen(false);
  };

  const filterName = (value: string | undefined): string => {
    if (!value || value === 'all') return t('tasks.display.allTasks', { defaultValue: 'All Tasks' });
    if (value === me?.id) return t('tasks.display.myTasks', { defaultValue: 'My Tasks' });
    const member = members.find((u) => u.id === value);
    if (member) return `${t('tasks.display.tasksFrom', { defaultValue: 'Tasks from' })} ${member.firstname ?? ''}`;
    const list = lists.find((l) => l.id === value);
    if (list) return `${t('tasks.display.list', { defaultValue: 'List' })} ${list.name ?? ''}`;
    const tag = spaceTags.find((l) => l.id === value);
    if (tag) return `${t('tasks.display.tag', { defaultValue: 'Tag' })} ${tag.name ?? ''}`;
    const priority = PRIORITIES.find((p) => p.filterKey === value);
    if (priority) return `${t('tasks.display.priority', { defaultValue: 'Priority' })} ${priority.name}`;
    return value.charAt(0).toUpperCase() + value.slice(1);
  };

  const item = (label: string, active: boolean, next: FilterType, testId?: string) => (
    <PlainButton type="button" key={label} className={`qv-display__choice${active ? ' qv-display__choice--on' : ''}`} data-testid={testId} onClick={() => choose(next)}>
      {label}
    </PlainButton>
  );
  const tags = spaceTags.filter((tag) => (tag.name ?? '').toLowerCase().includes(tagSearch.toLowerCase())).slice(0, 10);

  return (
    <div className="qv-display" ref={panel}>
      <Button variant="secondary" size="small" onClick={() => setOpen((o) => !o)} data-testid="tasks-display">
        <Icon icon={SlidersHorizontal} size={14} /> {t('tasks.display.button', { defaultValue: 'Display' })}
        {differsFromDefaults(filters, defaults) ? <span className="qv-display__dot" data-testid="display-dot" /> : null}
      </Button>
      <span className="qv-display__filter-name" data-testid="display-filter-name">
        {filterName(filters.filter)}
      </span>
      {filters.completed && filters.completed !== 'all' && filters.completed !== defaults.completed ? (
        <span className="qv-chip">
          {t('tasks.display.completed', { defaultValue: 'Completed' })} {WINDOW_CHIP[filters.completed]}
          <PlainButton type="button" aria-label="remove" onClick={() => onChange({ completed: 'all' })}>
            <Icon icon={X} size={12} />
          </PlainButton>
        </span>
      ) : null}
      {filters.order && filters.order !== 'default' ? (
        <span className="qv-chip" data-testid="order-chip">
          {t('tasks.display.by', { defaultValue: 'By' })} {filters.order === 'duedate' ? 'due date' : filters.order}
          <PlainButton type="button" aria-label="direction" onClick={() => onChange({ asc: !(filters.asc ?? true) })}>
            <Icon icon={filters.asc === false ? ArrowDown : ArrowUp} size={12} />
          </PlainButton>
          <PlainButton type="button" aria-label="remove" onClick={() => onChange({ order: 'default' })}>
            <Icon icon={X} size={12} />
          </PlainButton>
        </span>
      ) : null}
      {filters.filter && filters.filter !== 'all' ? (
        <span className="qv-chip" data-testid="filter-chip">
          {filterName(filters.filter)}
          <PlainButton type="button" aria-label="remove" onClick={() => onChange({ filter: 'all' })}>
            <Icon icon={X} size={12} />
          </PlainButton>
        </span>
      ) : null}
      {open ? (
        <div className="qv-display__panel" role="menu" data-testid="display-panel">
          {inSpace ? (
            <div className="qv-display__row">
              {item(t('tasks.display.listView', { defaultValue: 'List' }), filters.grid === false, { grid: false }, 'display-view-list')}
              {item(t('tasks.display.boardView', { defaultValue: 'Board' }), filters.grid !== false, { grid: true }, 'display-view-board')}
            </div>
          ) : null}
          <div className="qv-display__title">{t('tasks.display.filterBy', { defaultValue: 'Filter By' })}</div>
          <div className="qv-display__row">
            {item(t('tasks.display.all', { defaultValue: 'All' }), !filters.filter || filters.filter === 'all', { filter: 'all' }, 'filter-all')}
            {me ? item(t('tasks.display.myTasks', { defaultValue: 'My Tasks' }), filters.filter === me.id, { filter: me.id }, 'filter-mine') : null}
            {members.filter((u) => u.id !== me?.id).map((u) => item(`${t('tasks.display.tasksFrom', { defaultValue: 'Tasks from' })} ${u.firstname ?? ''}`, filters.filter === u.id, { filter: u.id }))}
          </div>
          <div className="qv-display__row">
            {PRIORITIES.filter((p) => p.filterKey).map((p) => item(p.name, filters.filter === p.filterKey, { filter: p.filterKey! }, `filter-${p.filterKey}`))}
          </div>
          {lists.length ? <div className="qv-display__row">{lists.map((l) => item(l.name ?? '', filters.filter === l.id, { filter: l.id }))}</div> : null}
          {spaceTags.length ? (
            <div className="qv-display__row">
              <Input placeholder={t('tasks.display.searchTags', { defaultValue: 'Search' })} value={tagSearch} onChange={(e) => setTagSearch(e.target.value)} />
              {tags.map((tag) => (
                <PlainButton type="button" key={tag.id} className="qv-tag" style={{ background: tag.color ?? undefined }} onClick={() => choose({ filter: tag.id })}>
                  {(tag.name ?? '').toLowerCase()}
                </PlainButton>
              ))}
            </div>
          ) : null}
          {inSpace ? (
            <>
              <div className="qv-display__title">{t('tasks.display.groupBy', { defaultValue: 'Group by' })}</div>
              <div className="qv-display__row">{GROUPS.map(([value, label]) => item(t(`tasks.display.group.${value}`, { defaultValue: label }), filters.group === value, { group: value }, `group-${value}`))}</div>
            </>
          ) : null}
          <div className="qv-display__title">
            {t('tasks.display.orderBy', { defaultValue: 'Order by' })}
            <PlainButton type="button" className="qv-icon-button" aria-label="direction" data-testid="order-direction" onClick={() => choose({ asc: !(filters.asc ?? true) })}>
              <Icon icon={filters.asc === false ? ArrowDown : ArrowUp} size={12} />
            </PlainButton>
          </div>
          <div className="qv-display__row">{ORDERS.map(([value, label]) => item(t(`tasks.display.order.${value}`, { defaultValue: label }), filters.order === value, { order: value }, `order-${value}`))}</div>
          {inSpace ? (
            <>
              <div className="qv-display__title">{t('tasks.display.completedTasks', { defaultValue: 'Completed Tasks' })}</div>
              <div className="qv-display__row">{WINDOWS.map(([value, label]) => item(t(`tasks.display.window.${value}`, { defaultValue: label }), filters.completed === value, { completed: value }, `completed-${value}`))}</div>
            </>
          ) : null}
          <div className="qv-display__row">
            <Button variant="ghost" size="small" data-testid="display-reset" onClick={() => choose({ ...defaults, search: filters.search })}>
              {t('tasks.display.reset', { defaultValue: 'Reset' })}
            </Button>
          </div>
        </div>
      ) : null}
    </div>
  );
}
