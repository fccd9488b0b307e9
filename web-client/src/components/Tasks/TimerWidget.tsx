import { Clock } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Icon, PlainButton } from 'src/tessel';
import { useTaskModal } from 'src/hooks/tasks/task-modal';
import { formatTimeDigital } from 'src/hooks/tasks/time-format';
import { runningMs, useTimerStore } from 'src/hooks/tasks/timer-state';
import { useTimerActions } from 'src/hooks/tasks/use-timer-actions';
import { useTicking } from './use-ticking';
import './timer-widget.css';

/**
 * The timer wherever the user is (the sidebar, under the navigation): the timed task, which
 * opens its dialog, the time ticking every second, pause/resume and stop & save. The timer
 * lives in `timer-storage`, so after a reload the card comes back with the time the page was
 * closed counted in.
 */
export function TimerWidget() {
  const { t } = useTranslation();
  const timer = useTimerStore();
  const { pause, resume, stop } = useTimerActions();
  const openTask = useTaskModal((s) => s.openTask);
  const now = useTicking(timer.isRunning);
  const task = timer.activeTask;
  if (!task) return null;
  const seconds = Math.floor(runningMs(timer, now) / 1000);
  return (
    <section className="qv-timer-widget" data-testid="timer-widget" data-task-id={task.id} aria-label={t('tasks.time.widget', { defaultValue: 'Timer' })}>
      <div className="qv-timer-widget__head">
        <Icon icon={Clock} size={14} />
        {task.color ? <span className="qv-timer-widget__dot" style={{ background: task.color }} /> : null}
        <PlainButton type="button" className="qv-timer-widget__task" title={task.name ?? undefined} onClick={() => openTask({ id: task.id })} data-testid="timer-widget-task">
          {task.name}
        </PlainButton>
        <span className={`qv-timer-widget__time${timer.isRunning ? '' : ' qv-timer-widget__time--paused'}`} data-testid="timer-widget-time">
          {formatTimeDigital(seconds)}
        </span>
      </div>
      <div className="qv-timer-widget__actions">
        {timer.isRunning ? (
          <Button variant="ghost" size="small" onClick={pause} data-testid="timer-widget-pause">
            {t('tasks.time.pauseTimer', { defaultValue: 'Pause Timer' })}
          </Button>
        ) : (
          <Button variant="ghost" size="small" onClick={resume} data-testid="timer-widget-resume">
            {t('tasks.time.resumeTimer', { defaultValue: 'Resume Timer' })}
          </Button>
        )}
        <Button variant="secondary" size="small" data-testid="timer-stop-save" onClick={() => void stop()}>
          {t('tasks.time.stopSave', { defaultValue: 'Stop & Save Timer' })}
        </Button>
      </div>
    </section>
  );
}
