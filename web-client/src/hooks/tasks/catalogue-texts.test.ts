// @vitest-environment node
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { KNOWN_ERROR_CODES } from 'src/components/Dashboard/dashboard-params';
import { RAIL_SECTIONS } from 'src/components/Dashboard/Layout/rail-sections';
import { LANGUAGES } from 'src/utils/startup/i18n';

const localesDir = new URL('../../utils/startup/locales/', import.meta.url);
const sourceRoot = new URL('../../', import.meta.url);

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

function catalogue(lng: string): Map<string, string> {
  return flatten(JSON.parse(readFileSync(new URL(`${lng}.json`, localesDir), 'utf8')) as Tree);
}

function sourceFiles(dir: URL): URL[] {
  const out: URL[] = [];
  for (const name of readdirSync(dir)) {
    const entry = new URL(name, dir);
    if (statSync(entry).isDirectory()) out.push(...sourceFiles(new URL(`${name}/`, dir)));
    else if (/\.tsx?$/.test(name) && !/\.(test|bench)\./.test(name)) out.push(entry);
  }
  return out;
}

/** Every literal key any view or service of the client asks the catalogue for. */
function keysInSources(): Set<string> {
  const keys = new Set<string>();
  for (const file of sourceFiles(sourceRoot)) {
    const text = readFileSync(file, 'utf8');
    for (const m of text.matchAll(/\bt\(\s*['"`]([A-Za-z]\w*(?:\.\w+)+)['"`]/g)) keys.add(m[1]);
  }
  return keys;
}

// Labels that show their built-in default on purpose: the rail's Home has no catalogue text.
const DEFAULT_ONLY = new Set(['sidebar.home']);

// Keys built at run time from a known set of values.
const BUILT_KEYS = [
  ...KNOWN_ERROR_CODES.map((code) => `workspace.errorCodes.${code}`),
  ...RAIL_SECTIONS.map((s) => s.label).filter((key) => !DEFAULT_ONLY.has(key)),
];

// Texts that legitimately read the same as English in a language: loan words, product and
// store names, and words the language writes alike. Anything else identical is an untranslated copy.
const SAME_AS_ENGLISH: Record<string, readonly string[]> = {
  'sidebar.chats': ['de', 'es'],
  'chats.message': ['fr'],
  'chats.messages': ['fr'],
  'chats.messageField': ['fr'],
  'dashboard.chat': ['de', 'es', 'pt'],
  'dashboard.home': ['it'],
  'workspace.home': ['it'],
  'workspace.team': ['de', 'it'],
  'workspace.teams': ['de'],
  'workspace.tag': ['de', 'it'],
  'workspace.chat': ['de', 'es', 'it', 'pt', 'cs'],
  'workspace.agenda': ['de', 'fr', 'es', 'it', 'pt'],
  'workspace.image': ['fr'],
  'workspace.invitations': ['fr'],
  'workspace.notifications': ['fr'],
  'workspace.userMenu': ['it'],
  'workspace.errorTitle': ['es'],
  'doceditor.title': ['fr'],
  'auth.fields.email': ['it', 'vi'],
  'auth.fields.password': ['it'],
  'editor.mobile.image': ['fr'],
  'editor.mobile.video': ['de', 'it', 'cs', 'vi'],
  'editor.mobile.audio': ['de', 'fr', 'es', 'it'],
  'editor.mobile.file': ['it'],
  'tasks.bulk.tagLabel': ['de'],
  'tasks.display.boardView': ['de'],
  'tasks.display.group.section': ['fr'],
  'tasks.display.order.name': ['de'],
  'tasks.display.order.sprint': ['de', 'fr', 'es', 'it', 'pt', 'cs', 'vi'],
  'tasks.display.tag': ['de', 'it'],
  'tasks.links.error': ['es'],
  'tasks.links.title': ['de', 'fr', 'es', 'it', 'pt', 'cs', 'ja', 'ko', 'vi'],
  'tasks.props.tags': ['de'],
  'tasks.time.pause': ['fr'],
  'tasks.time.widget': ['de', 'it'],
  'ai.tones.formal': ['es', 'pt'],
};

const BRANDS = ['Quorvane', 'Zidud'];

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();
const markup = (text: string) => [...text.matchAll(/<\/?[\w-]+[^>]*>/g)].map((m) => m[0]).sort();
const brands = (text: string) => BRANDS.filter((b) => text.includes(b));
/** A text made only of product names, placeholders and punctuation reads the same everywhere. */
const brandOnly = (text: string) => !/\p{L}/u.test(BRANDS.reduce((s, b) => s.split(b).join(''), text.replace(/\{\{\s*\w+\s*\}\}/g, '')));

describe('the ten catalogues', () => {
  const english = catalogue('en');
  const others = LANGUAGES.filter((lng) => lng !== 'en');

  it('English names every key the client asks for', () => {
    const used = [...new Set([...keysInSources(), ...BUILT_KEYS])];
    // The dashboard, spaces, templates, sign-in and task screens all ask for texts.
    for (const prefix of ['workspace.', 'auth.', 'tasks.', 'editor.', 'dialog.']) expect(used.some((k) => k.startsWith(prefix))).toBe(true);
    expect(used.filter((key) => !english.has(key) && !DEFAULT_ONLY.has(key))).toEqual([]);
    for (const key of DEFAULT_ONLY) expect(english.has(key)).toBe(false);
  });

  it.each(others)('%s has exactly the English keys', (lng) => {
    const texts = catalogue(lng);
    expect([...texts.keys()].filter((key) => !english.has(key))).toEqual([]);
    expect([...english.keys()].filter((key) => !texts.has(key))).toEqual([]);
  });

  it.each(others)('%s keeps every placeholder, markup and product name', (lng) => {
    const texts = catalogue(lng);
    const wrong = [...texts]
      .filter(([key]) => english.has(key))
      .filter(([key, text]) => {
        const source = english.get(key)!;
        return (
          placeholders(text).join() !== placeholders(source).join() ||
          markup(text).join() !== markup(source).join() ||
          brands(text).join() !== brands(source).join() ||
          (text.trim() === '') !== (source.trim() === '')
        );
      })
      .map(([key]) => key);
    expect(wrong).toEqual([]);
  });

  it.each(others)('%s translates every text but the listed ones', (lng) => {
    const texts = catalogue(lng);
    const copied = [...texts]
      .filter(([key, text]) => text === english.get(key) && !brandOnly(text))
      .map(([key]) => key)
      .filter((key) => !SAME_AS_ENGLISH[key]?.includes(lng));
    expect(copied).toEqual([]);
  });

  it('lists only texts that really read as English', () => {
    // A listed text that was translated since, or a key that went away, would hide the next copy.
    const stale = Object.entries(SAME_AS_ENGLISH).flatMap(([key, langs]) =>
      langs.filter((lng) => catalogue(lng).get(key) !== english.get(key)).map((lng) => `${lng}:${key}`),
    );
    expect(stale).toEqual([]);
  });
});
