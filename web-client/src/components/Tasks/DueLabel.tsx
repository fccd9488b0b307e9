import { useTranslation } from 'react-i18next';
import { dueDateCategory, type DateTime } from 'src/js/types';

interface DueTextProps {
  deadline?: DateTime | null;
  /** The word for today, translated once by a list for all its rows. */
  today: string;
  language: string;
}

/** "Today" in green, else the short month and day, red once overdue. */
export function DueText({ deadline, today, language }: DueTextProps) {
  if (!deadline) return null;
  const date = new Date(deadline);
  if (Number.isNaN(date.getTime())) return null;
  const category = dueDateCategory(deadline);
  const text = category === 'today' ? today : date.toLocaleDateString(language || 'en-US', { month: 'short', day: 'numeric' });
  return (
    <span className={`qv-due qv-due--${category}`} data-testid="task-due">
      {text}
    </span>
  );
}

export function DueLabel({ deadline }: { deadline?: DateTime | null }) {
  const { t, i18n } = useTranslation();
  return <DueText deadline={deadline} today={t('tasks.due.today', { defaultValue: 'Today' })} language={i18n.language} />;
}
