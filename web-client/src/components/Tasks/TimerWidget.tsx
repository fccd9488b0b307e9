import { Clock } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Icon } from 'src/tessel';
import { useTaskModal } from 'src/hooks/tasks/task-modal';
import { formatTimeDigital } from 'src/hooks/tasks/time-format';
import { runningMs, useTimerStore } from 'src/hooks/tasks/timer-state';
import { useTimerActions } from 'src/hooks/tasks/use-timer-actions';
import { useTicking } from './use-ticking';

/** The running timer wherever the user is: task name, ticking time, pause/resume and stop & save. */
export function TimerWidget() {
  const { t } = useTranslation();
  const timer = useTimerStore();
  const { pause, resume, stop } = useTimerActions();
  const openTask = useTaskModal((s) => s.openTask);
  const now = useTicking(timer.isRunning);
  if (!timer.activeTask) return null;
  const seconds = Math.floor(runningMs(timer, now) / 1000);
  return (
    <div className="qv-timer-widget" data-testid="timer-widget">
      <Icon icon={Clock} size={14} />
      <button type="button" className="qv-timer-widget__task" onClick={() => openTask({ id: timer.activeTask!.id })}>
        {timer.activeTask.name}
      </button>
      <span className="qv-timer-widget__time" data-testid="timer-widget-time">
        {formatTimeDigital(seconds)}
      </span>
      {timer.isRunning ? (
        <Button variant="ghost" size="small" onClick={pause}>
          {t('tasks.time.pauseTimer', { defaultValue: 'Pause Timer' })}
        </Button>
      ) : (
        <Button variant="ghost" size="small" onClick={resume}>
          {t('tasks.time.resumeTimer', { defaultValue: 'Resume Timer' })}
        </Button>
      )}
      <Button variant="secondary" size="small" data-testid="timer-stop-save" onClick={() => void stop()}>
        {t('tasks.time.stopSave', { defaultValue: 'Stop & Save Timer' })}
      </Button>
    </div>
  );
}
