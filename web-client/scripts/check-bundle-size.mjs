#!/usr/bin/env node
// Bundle budget: the gzip size of the JS and CSS that the sign-in page loads before it can
// show anything (the entry chunk, the sign-in view's chunk and their static imports). Run after
// `vite build`; exits non-zero above the budget.
/* global console */
import { readFileSync } from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import { gzipSync } from 'node:zlib';

const BUDGET_BYTES = 400 * 1000;
const SIGN_IN_VIEW = 'src/components/auth/Signin.tsx';

const dist = path.resolve(import.meta.dirname, '..', process.argv[2] ?? 'dist');
let manifest;
try {
  manifest = JSON.parse(readFileSync(path.join(dist, '.vite', 'manifest.json'), 'utf8'));
} catch (error) {
  console.error(`No build manifest in ${dist} (run vite build first): ${error.message}`);
  process.exit(2);
}

const entryKey = Object.keys(manifest).find((key) => manifest[key].isEntry);
if (!entryKey) {
  console.error('The manifest names no entry chunk.');
  process.exit(2);
}

const files = new Set();
const visit = (key) => {
  const chunk = manifest[key];
  if (!chunk || files.has(chunk.file)) return;
  files.add(chunk.file);
  for (const css of chunk.css ?? []) files.add(css);
  for (const imported of chunk.imports ?? []) visit(imported);
};
visit(entryKey);
if (manifest[SIGN_IN_VIEW]) visit(SIGN_IN_VIEW);

let total = 0;
const rows = [];
for (const file of files) {
  const size = gzipSync(readFileSync(path.join(dist, file)), { level: 9 }).length;
  total += size;
  rows.push([file, size]);
}
rows.sort((a, b) => b[1] - a[1]);
for (const [file, size] of rows) console.log(`${(size / 1000).toFixed(1).padStart(8)} kB  ${file}`);
const verdict = total <= BUDGET_BYTES ? 'within' : 'OVER';
console.log(`${(total / 1000).toFixed(1).padStart(8)} kB  gzip total for the sign-in page: ${verdict} the ${BUDGET_BYTES / 1000} kB budget`);
process.exit(total <= BUDGET_BYTES ? 0 : 1);
