import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { generateCuid, type Task, type TrackingTime, type User } from 'src/js/types';
import { Button, Icon, Input, PlainButton } from 'src/tessel';
import { formatTime, formatTimeDigital, parseManualDuration } from 'src/hooks/tasks/time-format';
import { runningMs, useTimerStore } from 'src/hooks/tasks/timer-state';
import { useTimerActions } from 'src/hooks/tasks/use-timer-actions';
import { uniqueEntries } from 'src/hooks/tasks/use-add-time-entry';
import { useTicking } from './use-ticking';

function localInputValue(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

export interface TimeTrackingProps {
  task: Task;
  me: User | null;
  entries: TrackingTime[];
  /** The draft's entry list changed (entries are saved by the dialog's draft sync). */
  onEntriesChange: (entries: TrackingTime[]) => void;
}

/** "Track Time": the timer of this task, manual entries and the entry list. */
export function TimeTracking({ task, me, entries, onEntriesChange }: TimeTrackingProps) {
  const { t } = useTranslation();
  const timer = useTimerStore();
  const { start, pause, resume, stop } = useTimerActions();
  const mine = timer.activeTask?.id === task.id;
  const now = useTicking(mine && timer.isRunning);
  const runningSeconds = mine ? Math.floor(runningMs(timer, now) / 1000) : 0;
  const list = uniqueEntries(entries);
  const total = list.reduce((sum, e) => sum + (e.duration ?? 0), 0);
  const [manual, setManual] = useState<string | null>(null);
  const [startAt, setStartAt] = useState(() => localInputValue(new Date()));

  const addManual = () => {
    const duration = parseManualDuration(manual ?? '');
    if (duration > 0) {
      const user = me ? { id: me.id, firstname: me.firstname, lastname: me.lastname, profileImg: me.profileImg } : null;
      onEntriesChange([...list, { __typename: 'TrackingTime', id: generateCuid(), duration, startTime: new Date(startAt).toISOString(), description: null, user, createdAt: new Date().toISOString() }]);
    }
    setManual(null);
    setStartAt(localInputValue(new Date()));
  };

  return (
    <div className="qv-time" data-testid="time-tracking">
      {mine ? (
        <div className="qv-time__timer">
          <span data-testid="timer-running-time">{formatTimeDigital(runningSeconds)}</span>
          {timer.isRunning ? (
            <Button size="small" variant="secondary" onClick={pause} data-testid="timer-pause">
              {t('tasks.time.pause', { defaultValue: 'Pause' })}
            </Button>
          ) : (
            <Button size="small" variant="secondary" onClick={resume} data-testid="timer-resume">
              {t('tasks.time.resume', { defaultValue: 'Resume' })}
            </Button>
          )}
          <Button size="small" onClick={() => void stop()} data-testid="timer-stop">
            {t('tasks.time.stop', { defaultValue: 'Stop' })}
          </Button>
        </div>
      ) : (
        <Button size="small" onClick={() => void start({ id: task.id, name: task.name, color: task.color })} data-testid="timer-start">
          {t('tasks.time.start', { defaultValue: 'Start Timer' })}
        </Button>
      )}
      {manual === null ? (
        <Button size="small" variant="ghost" onClick={() => setManual('')} data-testid="manual-entry-open">
          {t('tasks.time.addManual', { defaultValue: '+ Add Manual Entry' })}
        </Button>
      ) : (
        <div className="qv-time__manual">
          <Input autoFocus placeholder={t('tasks.time.hint', { defaultValue: 'e.g. 1h, 30m, 1h 30m' })} value={manual} onChange={(e) => setManual(e.target.value)} data-testid="manual-entry-input" />
          {['15m', '30m', '1h'].map((q) => (
            <Button key={q} size="small" variant="ghost" onClick={() => setManual(q)}>
              {q}
            </Button>
          ))}
          <Input type="datetime-local" value={startAt} onChange={(e) => setStartAt(e.target.value)} aria-label="Start" />
          <Button size="small" variant="ghost" onClick={() => setManual(null)}>
            {t('tasks.time.cancel', { defaultValue: 'Cancel' })}
          </Button>
          <Button size="small" disabled={!manual.trim()} onClick={addManual} data-testid="manual-entry-add">
            {t('tasks.time.addEntry', { defaultValue: 'Add Time Entry' })}
          </Button>
        </div>
      )}
      {total + runningSeconds > 0 ? (
        <div className="qv-time__total" data-testid="time-total">
          {formatTime(total + runningSeconds)}
        </div>
      ) : null}
      <ul className="qv-time__entries">
        {list.map((entry) => (
          <li key={entry.id} data-testid="time-entry">
            <span className="qv-time__avatar">{(entry.user?.firstname ?? 'U').charAt(0)}</span>
            <span data-testid="time-entry-duration">{formatTime(entry.duration ?? 0)}</span>
            <span>
              {entry.startTime
                ? new Date(entry.startTime).toLocaleString('en-US', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' })
                : ''}
            </span>
            <PlainButton type="button" className="qv-icon-button" aria-label="Delete entry" onClick={() => onEntriesChange(list.filter((e) => e.id !== entry.id))}>
              <Icon icon={Trash2} size={12} />
            </PlainButton>
          </li>
        ))}
      </ul>
    </div>
  );
}
