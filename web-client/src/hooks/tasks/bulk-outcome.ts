/** How a bulk action went: each task's edit counted as done or failed. */
export interface BulkOutcome {
  total: number;
  failed: number;
}

function failedResult(value: unknown): boolean {
  if (!value || typeof value !== 'object') return false;
  const result = value as { errors?: unknown[]; data?: Record<string, unknown> | null };
  if (Array.isArray(result.errors) && result.errors.length > 0) return true;
  // A mutation answering null for its field did not apply.
  if (result.data && Object.values(result.data).every((v) => v === null || v === undefined)) return true;
  return false;
}

/** Runs `action` for every item at once and counts the edits that did not apply. */
export async function runBulk<T>(items: readonly T[], action: (item: T) => Promise<unknown>): Promise<BulkOutcome> {
  const settled = await Promise.allSettled(items.map((item) => Promise.resolve().then(() => action(item))));
  const failed = settled.filter((s) => s.status === 'rejected' || failedResult(s.value)).length;
  return { total: items.length, failed };
}

export interface BulkToast {
  variant: 'info' | 'error';
  title: string;
  description: string;
}

/** "3 Tasks" / "Moved to Done"; with failures "2 of 3 Tasks failed". */
export function bulkToast(outcome: BulkOutcome, text: string, t: (key: string, options?: Record<string, unknown>) => string): BulkToast {
  const done = outcome.total - outcome.failed;
  const noun = (n: number) => (n === 1 ? t('tasks.bulk.task', { defaultValue: 'Task' }) : t('tasks.bulk.tasks', { defaultValue: 'Tasks' }));
  if (outcome.failed === 0) return { variant: 'info', title: `${outcome.total} ${noun(outcome.total)}`, description: text };
  return {
    variant: 'error',
    title: t('tasks.bulk.failedTitle', {
      defaultValue: '{{failed}} of {{total}} {{noun}} failed',
      failed: outcome.failed,
      total: outcome.total,
      noun: noun(outcome.total),
    }),
    description:
      done > 0
        ? t('tasks.bulk.partly', { defaultValue: '{{done}} updated; the others were left unchanged.', done })
        : t('tasks.bulk.none', { defaultValue: 'No task was changed.' }),
  };
}
