import { ApolloClient, ApolloLink, ApolloProvider, Observable, gql } from '@apollo/client';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { beforeAll, describe, expect, it } from 'vitest';
import 'src/test-support';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { useTaskFileLinks } from './use-task-file-links';

beforeAll(() => {
  initTranslations('en');
});

/** A client whose task edits stay in flight, as they are while a second upload ends. */
function pendingClient() {
  const sent: Array<Record<string, unknown>> = [];
  const link = new ApolloLink((operation) => {
    sent.push(operation.variables);
    return new Observable(() => undefined);
  });
  const client = new ApolloClient({ cache: createCache(), link });
  client.cache.writeFragment({
    id: 'Task:t1',
    fragment: gql`
      fragment AttachedFiles on Task {
        id
        files {
          id
        }
      }
    `,
    data: { __typename: 'Task', id: 't1', files: [{ __typename: 'File', id: 'f0' }] },
  });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MemoryRouter>
      <ApolloProvider client={client}>{children}</ApolloProvider>
    </MemoryRouter>
  );
  return { sent, wrapper };
}

type Step = (links: ReturnType<typeof useTaskFileLinks>) => void;

describe('linking files to a task while the shown list is stale', () => {
  it.each<[string, Step[], string[][]]>([
    ['two uploads that end together keep both files', [(l) => l.linkFiles(['a']), (l) => l.linkFiles(['b'])], [['f0', 'a'], ['f0', 'a', 'b']]],
    ['a removal after an upload keeps the upload', [(l) => l.linkFiles(['a']), (l) => l.unlinkFile('f0')], [['f0', 'a'], ['a']]],
    ['an upload after a removal does not bring the removed file back', [(l) => l.unlinkFile('f0'), (l) => l.linkFiles(['b'])], [[], ['b']]],
    ['a file already linked is not sent again', [(l) => l.linkFiles(['a']), (l) => l.linkFiles(['a'])], [['f0', 'a']]],
  ])('%s', (_name, steps, expected) => {
    const { sent, wrapper } = pendingClient();
    // The shown list never changes: the dialog has not re-rendered between the two ends.
    const { result } = renderHook(() => useTaskFileLinks('t1', ['f0']), { wrapper });
    for (const step of steps) act(() => step(result.current));
    expect(sent.map((v) => v.files)).toEqual(expected);
  });
});
