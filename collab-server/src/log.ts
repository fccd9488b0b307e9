// JSON log lines on standard output (info) and standard error (warnings, errors). Addresses
// are logged without their query string: the access token travels there.
type Level = 'info' | 'warn' | 'error';

export function redactUrl(url: string | undefined): string {
  if (!url) return '';
  const q = url.indexOf('?');
  return q < 0 ? url : `${url.slice(0, q)}?[redacted]`;
}

export function log(level: Level, event: string, fields: Record<string, unknown> = {}): void {
  const line = JSON.stringify({ level, event, ...fields });
  if (level === 'info') console.log(line);
  else console.error(line);
}

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
