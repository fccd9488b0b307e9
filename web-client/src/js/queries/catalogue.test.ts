// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import {
  buildSchema,
  getNamedType,
  isListType,
  isObjectType,
  Kind,
  NoUnusedFragmentsRule,
  print,
  specifiedRules,
  validate,
  type DocumentNode,
  type FieldNode,
  type GraphQLField,
  type GraphQLObjectType,
  type OperationDefinitionNode,
  OperationTypeNode,
} from 'graphql';
import * as catalogue from './index';

const schemaText = readFileSync(
  new URL('../../../../workspace-server/schema/schema.graphql', import.meta.url),
  'utf8',
);
const schema = buildSchema(schemaText);

const documents = Object.entries(catalogue).filter(
  (entry): entry is [string, DocumentNode] =>
    typeof entry[1] === 'object' && entry[1] !== null && (entry[1] as DocumentNode).kind === Kind.DOCUMENT,
);

function operationOf(doc: DocumentNode): OperationDefinitionNode | undefined {
  return doc.definitions.find(
    (d): d is OperationDefinitionNode => d.kind === Kind.OPERATION_DEFINITION,
  );
}

const operations = documents
  .map(([constant, doc]) => ({ constant, doc, op: operationOf(doc) }))
  .filter((o): o is { constant: string; doc: DocumentNode; op: OperationDefinitionNode } => !!o.op);
const fragmentDocuments = documents.filter(([, doc]) => !operationOf(doc));

function rootType(kind: OperationTypeNode): GraphQLObjectType {
  const type =
    kind === OperationTypeNode.QUERY
      ? schema.getQueryType()
      : kind === OperationTypeNode.MUTATION
        ? schema.getMutationType()
        : schema.getSubscriptionType();
  if (!type) throw new Error(`schema has no ${kind} type`);
  return type;
}

function rootFieldsOf(op: OperationDefinitionNode): FieldNode[] {
  return op.selectionSet.selections.filter((s): s is FieldNode => s.kind === Kind.FIELD);
}

function variableTypes(op: OperationDefinitionNode): Record<string, string> {
  return Object.fromEntries(
    (op.variableDefinitions ?? []).map((v) => [v.variable.name.value, print(v.type)]),
  );
}

const ROOT_KINDS = [OperationTypeNode.QUERY, OperationTypeNode.MUTATION, OperationTypeNode.SUBSCRIPTION];

const squash = (text: string) => text.replace(/\s+/g, ' ').trim();

// Root fields no operation of this client sends, each with the reason it
// stays in the schema. Keep this short: an unused root field is usually a
// missing operation.
const UNUSED_ROOT_FIELDS: Record<string, string> = {};

describe('operation catalogue', () => {
  it('exports the whole catalogue', () => {
    // One document per operation plus the two cache fragments; a lost
    // re-export in index.ts would silently shrink this.
    expect(operations.length).toBe(164);
    expect(fragmentDocuments.map(([c]) => c).sort()).toEqual(['PARENT_MESSAGE', 'TASK_FOLLOW_FIELDS']);
  });

  it.each(operations.map((o) => [o.op.name?.value ?? o.constant, o.doc] as const))(
    '%s is valid against the server schema',
    (_name, doc) => {
      expect(validate(schema, doc).map((e) => e.message)).toEqual([]);
    },
  );

  it.each(fragmentDocuments)('cache fragment %s is valid against the server schema', (_constant, doc) => {
    const rules = specifiedRules.filter((r) => r !== NoUnusedFragmentsRule);
    expect(validate(schema, doc, rules).map((e) => e.message)).toEqual([]);
  });

  it('sends exactly one named operation with one root field per document', () => {
    for (const { constant, doc, op } of operations) {
      expect(doc.definitions, constant).toHaveLength(1);
      expect(op.name?.value, constant).toBeTruthy();
      expect(rootFieldsOf(op), constant).toHaveLength(1);
    }
  });

  it('gives every operation a name of its own', () => {
    const seen = new Map<string, string>();
    for (const { constant, op } of operations) {
      const name = op.name!.value;
      expect(seen.get(name), `${constant} reuses the name ${name}`).toBeUndefined();
      seen.set(name, constant);
    }
  });

  it('declares each variable with exactly the type of the argument it feeds', () => {
    const mismatches: string[] = [];
    for (const { op } of operations) {
      const declared = variableTypes(op);
      const [field] = rootFieldsOf(op);
      const def = rootType(op.operation).getFields()[field.name.value];
      for (const arg of field.arguments ?? []) {
        if (arg.value.kind !== Kind.VARIABLE) continue;
        const schemaArg = def.args.find((a) => a.name === arg.name.value);
        const want = String(schemaArg?.type);
        const have = declared[arg.value.name.value];
        if (have !== want) mismatches.push(`${op.name!.value}.${arg.name.value}: ${have} vs ${want}`);
      }
    }
    expect(mismatches).toEqual([]);
  });

  it('uses every root field of the schema', () => {
    const used = new Set(operations.map(({ op }) => `${op.operation}.${rootFieldsOf(op)[0].name.value}`));
    const unused = ROOT_KINDS
      .flatMap((kind) => Object.keys(rootType(kind).getFields()).map((f) => `${kind}.${f}`))
      .filter((f) => !used.has(f));
    expect(unused.filter((f) => !(f in UNUSED_ROOT_FIELDS))).toEqual([]);
    // The allow-list must not outlive its reason.
    expect(Object.keys(UNUSED_ROOT_FIELDS).filter((f) => used.has(f))).toEqual([]);
  });

  it('never asks for a field the schema marks as a secret the client must not hold', () => {
    // Calendar records carry no OAuth tokens to the browser.
    const calendar = schema.getType('Calendar');
    expect(isObjectType(calendar) && Object.keys(calendar.getFields())).not.toContain('access_token');
  });
});

describe('catalogue entries match the wire format', () => {
  const byName = new Map(operations.map((o) => [o.op.name!.value, o]));

  // name, kind, constant, root field, variables (name → type)
  const table: Array<[string, OperationTypeNode, string, string, Record<string, string>]> = [
    [
      'GetTasksNew',
      OperationTypeNode.QUERY,
      'GET_TASKS',
      'getTasksNew',
      {
        project: 'ID',
        stateProject: 'ID',
        assignees: '[ID]',
        duedate: 'String',
        first: 'Int',
        skip: 'Int',
        sort: 'String',
        sortDirection: 'String',
        name: 'String',
        timeZone: 'String',
      },
    ],
    ['GetTasksChat', OperationTypeNode.QUERY, 'GET_TASKS_CHAT', 'getTasksNew', {}],
    ['CheckEmailMutation', OperationTypeNode.QUERY, 'CHECK_EMAIL', 'checkEmail', { email: 'String!' }],
    ['delTag', OperationTypeNode.MUTATION, 'DEL_TAG', 'delTag', { id: 'ID!' }],
    ['DelFileMutation', OperationTypeNode.MUTATION, 'DEL_FILE', 'delFile', { file: 'ID!' }],
    [
      'ediEvent',
      OperationTypeNode.MUTATION,
      'EDI_EVENT',
      'ediEvent',
      {
        id: 'ID!',
        title: 'String',
        description: 'String',
        startDate: 'DateTime',
        endDate: 'DateTime',
        type: 'String',
        recurring: 'String',
        invited: '[ID]',
        accepted: '[ID]',
        rejected: '[ID]',
        guests: '[String]',
        meeting: 'ID',
      },
    ],
    [
      'AddTimeEntry',
      OperationTypeNode.MUTATION,
      'ADD_TIME_ENTRY',
      'addTimeEntry',
      { task: 'ID!', duration: 'Int!', description: 'String', startTime: 'DateTime!', id: 'ID!' },
    ],
    ['UpdateSpacePosition', OperationTypeNode.MUTATION, 'UPDATE_SPACE_POSITION', 'updateSpacePosition', { project: 'ID!', position: 'Float!' }],
    ['SubMessage', OperationTypeNode.SUBSCRIPTION, 'SUB_MESSAGE', 'subMessage', {}],
    ['SubTask', OperationTypeNode.SUBSCRIPTION, 'SUB_TASK', 'subTask', { team: 'ID!' }],
    ['SubInvitedBasic', OperationTypeNode.SUBSCRIPTION, 'SUB_INVITED_BASIC', 'subInvitedBasic', { invited: 'ID!' }],
  ];

  it.each(table)('%s', (name, kind, constant, field, variables) => {
    const entry = byName.get(name);
    expect(entry?.constant).toBe(constant);
    expect(entry?.op.operation).toBe(kind);
    expect(rootFieldsOf(entry!.op)[0].name.value).toBe(field);
    expect(variableTypes(entry!.op)).toEqual(variables);
  });

  it('tells the chat task list apart from the board lists by a literal onlyChat', () => {
    const [field] = rootFieldsOf(byName.get('GetTasksChat')!.op);
    expect(field.arguments?.map((a) => `${a.name.value}: ${print(a.value)}`)).toEqual(['onlyChat: true']);
    expect(squash(print(field.selectionSet!))).toBe(
      squash(`{ id name cover color unread updated lastMessage createdAt stateProject { icon } project { id } }`),
    );
  });

  it('selects referenced records by id only', () => {
    const [field] = rootFieldsOf(byName.get('SetReaction')!.op);
    expect(squash(print(field.selectionSet!))).toBe('{ id emoji user { id } }');
    const [message] = rootFieldsOf(byName.get('SubMessage')!.op);
    const parent = message.selectionSet!.selections.find(
      (s): s is FieldNode => s.kind === Kind.FIELD && s.name.value === 'parent',
    );
    expect(squash(print(parent!))).toBe('parent { id body author { id } }');
  });

  it('reads the cache fragments on the records they describe', () => {
    const onType = (doc: DocumentNode) =>
      doc.definitions.map((d) => (d.kind === Kind.FRAGMENT_DEFINITION ? `${d.name.value} on ${d.typeCondition.name.value}` : ''));
    expect(onType(catalogue.TASK_FOLLOW_FIELDS)).toEqual(['TaskFollowFields on Task']);
    expect(onType(catalogue.PARENT_MESSAGE)).toEqual(['ParentMessage on Message']);
  });

  it('answers every list root field of the schema with a non-null list', () => {
    // Views map over these answers without guarding against null.
    const nullableLists = ROOT_KINDS.flatMap((kind) =>
      Object.values(rootType(kind).getFields())
        .filter((f: GraphQLField<unknown, unknown>) => isListType(f.type))
        .map((f) => `${kind}.${f.name}: ${String(f.type)}`),
    );
    expect(nullableLists).toEqual([]);
    // Sanity: the check above does see list fields.
    expect(String(schema.getQueryType()!.getFields().getProjects.type)).toBe('[Project!]!');
    expect(getNamedType(schema.getQueryType()!.getFields().getTasksNew.type).name).toBe('Task');
  });
});
