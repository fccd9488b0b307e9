// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { LANGUAGES } from 'src/utils/startup/i18n';

const localesDir = new URL('../../utils/startup/locales/', import.meta.url);
const sourceDirs = [new URL('./', import.meta.url), new URL('../../components/Tasks/', import.meta.url)];

type Tree = { [key: string]: string | Tree };

function flatten(tree: Tree, prefix = ''): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'string') out.set(path, value);
    else for (const [k, v] of flatten(value, path)) out.set(k, v);
  }
  return out;
}

function taskTexts(lng: string): Map<string, string> {
  const catalogue = JSON.parse(readFileSync(new URL(`${lng}.json`, localesDir), 'utf8')) as Tree;
  return flatten({ tasks: catalogue.tasks ?? {} });
}

/** Every literal `tasks.` key the task views and services ask for. */
function keysInSources(): Set<string> {
  const keys = new Set<string>();
  for (const dir of sourceDirs) {
    for (const name of readdirSync(dir)) {
      if (!/\.tsx?$/.test(name) || /\.(test|bench)\./.test(name)) continue;
      const text = readFileSync(new URL(name, dir), 'utf8');
      for (const m of text.matchAll(/\bt\(\s*['"`](tasks\.[\w.]+)['"`]/g)) keys.add(m[1]);
    }
  }
  return keys;
}

// Keys built from a value at run time (`tasks.display.order.${value}` and the like).
const BUILT_KEYS = [
  ...['section', 'assignee', 'duedate'].map((v) => `tasks.display.group.${v}`),
  ...['default', 'duedate', 'name', 'assignee', 'priority', 'sprint'].map((v) => `tasks.display.order.${v}`),
  ...['all', 'day', 'week', 'month'].map((v) => `tasks.display.window.${v}`),
  ...['days', 'Weekly', 'Monthly', 'Yearly'].map((v) => `tasks.repeat.${v}`),
];

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();

describe('task texts in the ten catalogues', () => {
  const english = taskTexts('en');

  it('English names every key the task screens use', () => {
    const used = [...keysInSources(), ...BUILT_KEYS];
    expect(used.length).toBeGreaterThan(100);
    expect(used.filter((key) => !english.has(key))).toEqual([]);
  });

  it.each(LANGUAGES.filter((lng) => lng !== 'en'))('%s has the same keys, with the same placeholders, translated', (lng) => {
    const texts = taskTexts(lng);
    expect([...texts.keys()].sort()).toEqual([...english.keys()].sort());
    for (const [key, text] of texts) expect({ key, placeholders: placeholders(text) }).toEqual({ key, placeholders: placeholders(english.get(key)!) });
    // Brand names and a few shared words read alike; a catalogue that copies English does not.
    const copied = [...texts].filter(([key, text]) => text === english.get(key)).map(([key]) => key);
    expect(copied.length).toBeLessThan(english.size / 10);
  });
});
