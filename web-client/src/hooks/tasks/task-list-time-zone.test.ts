// @vitest-environment node
import { ApolloClient, ApolloLink, Observable, type Operation } from '@apollo/client';
import { print } from 'graphql';
import { describe, expect, it } from 'vitest';
import { browserTimeZone, GET_TASKS } from 'src/js/queries';
import { createCache } from 'src/utils/apollo/create-cache';

function clientWithRecorder() {
  const sent: Operation[] = [];
  const link = new ApolloLink(
    (operation) =>
      new Observable((observer) => {
        sent.push(operation);
        observer.next({ data: { getTasksNew: [] } });
        observer.complete();
      }),
  );
  return { client: new ApolloClient({ cache: createCache(), link }), sent };
}

describe('task lists and the time zone', () => {
  it('every GetTasksNew carries the browser zone, without the caller naming it', async () => {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    expect(browserTimeZone()).toBe(zone);
    const { client, sent } = clientWithRecorder();
    await client.query({ query: GET_TASKS, variables: { project: 'p1', duedate: 'today', first: 10, skip: 0 } });
    expect(sent).toHaveLength(1);
    expect(sent[0].variables.timeZone).toBe(zone);
    expect(print(sent[0].query)).toMatch(/timeZone:\s*\$timeZone/);
  });

  it('a list is cached once whatever zone it was asked in', async () => {
    const { client, sent } = clientWithRecorder();
    const variables = { project: 'p1', duedate: 'today', first: 10, skip: 0 };
    await client.query({ query: GET_TASKS, variables: { ...variables, timeZone: 'Asia/Tokyo' } });
    await client.query({ query: GET_TASKS, variables: { ...variables, timeZone: 'America/New_York' } });
    expect(sent).toHaveLength(1);
    const keys = Object.keys(client.cache.extract().ROOT_QUERY ?? {}).filter((k) => k.startsWith('getTasksNew'));
    expect(keys).toHaveLength(1);
    expect(keys[0]).not.toContain('timeZone');
  });

  it('a zone that could not be written into a query is left out', () => {
    const original = Intl.DateTimeFormat;
    const fake = (() => ({ resolvedOptions: () => ({ timeZone: 'Bad"Zone' }) })) as unknown as typeof Intl.DateTimeFormat;
    Intl.DateTimeFormat = fake;
    try {
      expect(browserTimeZone()).toBeUndefined();
    } finally {
      Intl.DateTimeFormat = original;
    }
  });
});
