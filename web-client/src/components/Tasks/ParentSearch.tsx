import { useQuery } from '@apollo/client';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { GET_TASKS } from 'src/js/queries';
import type { Task } from 'src/js/types';
import { Input, PlainButton } from 'src/tessel';
import { useTaskUpdate } from 'src/hooks/tasks/use-task-update';

export type ParentMode = 'sub' | 'parent';

/** "Mark as sub-issue of..." / "Mark as parent of...": a search among the tasks of the same space. */
export function ParentSearch({ task, mode, onDone }: { task: Task; mode: ParentMode; onDone: () => void }) {
  const { t } = useTranslation();
  const { updateTask } = useTaskUpdate();
  const [text, setText] = useState('');
  const [name, setName] = useState('');
  useEffect(() => {
    const timer = window.setTimeout(() => setName(text.trim()), 300);
    return () => window.clearTimeout(timer);
  }, [text]);
  const { data } = useQuery<{ getTasksNew: Task[] | null }>(GET_TASKS, {
    variables: { project: task.project?.id, name, first: 5 },
    skip: !task.project?.id || !name,
  });
  const found = (data?.getTasksNew ?? []).filter((x) => x.id !== task.id && x.id !== task.parentTask?.id).slice(0, 4);
  const choose = (other: Task) => {
    if (mode === 'sub') void updateTask({ id: task.id, parentTask: other.id });
    else void updateTask({ id: other.id, parentTask: task.id });
    onDone();
  };
  return (
    <div className="qv-parent-search" data-testid="parent-search">
      <Input
        autoFocus
        placeholder={mode === 'sub' ? t('tasks.menu.subIssueOf', { defaultValue: 'Mark as sub-issue of...' }) : t('tasks.menu.parentOf', { defaultValue: 'Mark as parent of...' })}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => e.key === 'Escape' && onDone()}
      />
      {found.map((other) => (
        <PlainButton type="button" key={other.id} className="qv-display__choice" onClick={() => choose(other)}>
          {other.name}
        </PlainButton>
      ))}
    </div>
  );
}
