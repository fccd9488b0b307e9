/** 1h 2m 5s from one hour, 2m 5s from one minute, else 5s. */
export function formatTime(totalSeconds: number): string {
  const s = Math.max(0, Math.floor(totalSeconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = s % 60;
  if (h > 0) return `${h}h ${m}m ${sec}s`;
  if (m > 0) return `${m}m ${sec}s`;
  return `${sec}s`;
}

const two = (n: number) => String(n).padStart(2, '0');

/** 01:02:05 from one hour, else 02:05. */
export function formatTimeDigital(totalSeconds: number): string {
  const s = Math.max(0, Math.floor(totalSeconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = s % 60;
  return h > 0 ? `${two(h)}:${two(m)}:${two(sec)}` : `${two(m)}:${two(sec)}`;
}

/**
 * Seconds typed as "1h 30m", "2,5h" or "45m": the first number before h counts hours, the
 * first whole number before m minutes. Rounded to whole seconds, as the server stores them.
 */
export function parseManualDuration(text: string): number {
  const hours = /(\d+(?:[.,]\d+)?)\s*h/i.exec(text);
  const minutes = /(\d+)\s*m/i.exec(text);
  const h = hours ? Number(hours[1].replace(',', '.')) : 0;
  const m = minutes ? Number(minutes[1]) : 0;
  const total = h * 3600 + m * 60;
  return Number.isFinite(total) ? Math.round(total) : 0;
}
