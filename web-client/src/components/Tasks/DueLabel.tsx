import { useTranslation } from 'react-i18next';
import { dueDateCategory, type DateTime } from 'src/js/types';

/** "Today" in green, else the short month and day, red once overdue. */
export function DueLabel({ deadline }: { deadline?: DateTime | null }) {
  const { t, i18n } = useTranslation();
  if (!deadline) return null;
  const date = new Date(deadline);
  if (Number.isNaN(date.getTime())) return null;
  const category = dueDateCategory(deadline);
  const text =
    category === 'today'
      ? t('tasks.due.today', { defaultValue: 'Today' })
      : date.toLocaleDateString(i18n.language || 'en-US', { month: 'short', day: 'numeric' });
  return (
    <span className={`qv-due qv-due--${category}`} data-testid="task-due">
      {text}
    </span>
  );
}
