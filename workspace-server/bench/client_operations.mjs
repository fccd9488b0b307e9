// Writes the operations the benchmarks send, taken from the web client's own query modules and
// printed as the client puts them on the wire (Apollo adds __typename to every selection set),
// so the C++ and the graphql-js runs measure the documents the product really sends.
//   node workspace-server/bench/client_operations.mjs <out.json>
/* global process -- Node scripts; the shared lint setup gives .mjs files no Node globals */
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import ts from 'typescript';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { gql } = require('@apollo/client');
const { addTypenameToDocument, print } = require('@apollo/client/utilities');

const here = path.dirname(fileURLToPath(import.meta.url));
const queries = path.resolve(here, '../../web-client/src/js/queries');
const out = mkdtempSync(path.join(tmpdir(), 'qv-ops-'));

// The query modules import gql from the client library and selections from their sibling;
// their transpiled copies live outside the tree, so both are handed over explicitly.
globalThis.__qvGql = gql;
for (const name of ['selections', 'tasks', 'spaces', 'messages']) {
  const source = readFileSync(path.join(queries, `${name}.ts`), 'utf8')
    .replace(/import \{ gql \} from '@apollo\/client';/, 'const gql = globalThis.__qvGql;')
    .replace(/from '\.\/selections'/g, "from './selections.mjs'");
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  });
  writeFileSync(path.join(out, `${name}.mjs`), outputText);
}
const tasks = await import(pathToFileURL(path.join(out, 'tasks.mjs')).href);
const spaces = await import(pathToFileURL(path.join(out, 'spaces.mjs')).href);
const messages = await import(pathToFileURL(path.join(out, 'messages.mjs')).href);

const wire = (doc) => print(addTypenameToDocument(doc));
const operations = {
  GetTasksNew: wire(tasks.GET_TASKS),
  GetProjects: wire(spaces.GET_PROJECTS),
  SetMessage: wire(messages.SET_MESSAGE),
  SetTask: wire(tasks.SET_TASK),
  EdiTask: wire(tasks.EDI_TASK),
  SubTask: wire(tasks.SUB_TASK),
};
const target = process.argv[2];
if (!target) {
  process.stdout.write(`${JSON.stringify(operations, null, 2)}\n`);
} else {
  writeFileSync(target, JSON.stringify(operations, null, 2));
}
