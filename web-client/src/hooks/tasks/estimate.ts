import type { Length } from 'src/js/types';

const MINUTE = 1;
const HOUR = 60;
const DAY = 24 * HOUR;
const WEEK = 7 * DAY;
const MONTH = 30 * DAY;
const YEAR = 365 * DAY;

// Unit words (English, Spanish, Italian, French, Portuguese, German) and their abbreviations.
const UNITS: [RegExp, number][] = [
  [/^(mo|mos|month|months|mes|meses|mese|mesi|mois|monat|monate|monaten)$/, MONTH],
  [/^(y|yr|yrs|year|years|año|años|ano|anos|anno|anni|an|ans|année|années|j|jahr|jahre|jahren)$/, YEAR],
  [/^(w|wk|wks|week|weeks|se|sem|semana|semanas|settimana|settimane|semaine|semaines|wo|woche|wochen)$/, WEEK],
  [/^(d|day|days|dia|dias|día|días|g|giorno|giorni|jour|jours|t|tag|tage|tagen)$/, DAY],
  [/^(h|hr|hrs|hour|hours|hora|horas|ora|ore|heure|heures|st|std|stunde|stunden)$/, HOUR],
  [/^(m|min|mins|minute|minutes|minuto|minutos|minuti|minuten)$/, MINUTE],
];

function unitMinutes(word: string): number | null {
  const lower = word.toLowerCase();
  for (const [pattern, minutes] of UNITS) if (pattern.test(lower)) return minutes;
  return null;
}

/** Minutes in "2,5h", "1w 2d", "3 Stunden"; null when nothing readable was typed. */
export function estimateMinutes(text: string): number | null {
  const re = /(\d+(?:[.,]\d+)?)\s*([a-zA-ZÀ-ÿ]+)/g;
  let total = 0;
  let found = false;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    const unit = unitMinutes(m[2]);
    if (unit === null) continue;
    total += Number(m[1].replace(',', '.')) * unit;
    found = true;
  }
  return found ? total : null;
}

/** The estimate split into whole weeks, days, hours and rounded minutes. */
export function convertTime(text: string): Length | null {
  const minutes = estimateMinutes(text);
  if (minutes === null) return null;
  let rest = Math.round(minutes);
  const weeks = Math.floor(rest / WEEK);
  rest -= weeks * WEEK;
  const days = Math.floor(rest / DAY);
  rest -= days * DAY;
  const hours = Math.floor(rest / HOUR);
  rest -= hours * HOUR;
  return { weeks, days, hours, minutes: rest };
}

/** "1 week 2 days", "2 hours 30 min"; empty when nothing is set. */
export function formatEstimate(length: Length | null | undefined): string {
  if (!length) return '';
  const parts: string[] = [];
  const unit = (n: number | null | undefined, word: string) => {
    if (n) parts.push(`${n} ${word}${n === 1 ? '' : 's'}`);
  };
  unit(length.weeks, 'week');
  unit(length.days, 'day');
  unit(length.hours, 'hour');
  if (length.minutes) parts.push(`${length.minutes} min`);
  return parts.join(' ');
}
