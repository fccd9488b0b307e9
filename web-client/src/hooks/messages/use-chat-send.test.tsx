import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, renderHook } from '@testing-library/react';
import { GraphQLError } from 'graphql';
import type { ReactNode } from 'react';
import { beforeAll, describe, expect, it, onTestFinished, vi } from 'vitest';
import 'src/test-support';
import { EDI_MESSAGE, SET_MESSAGE } from 'src/js/queries';
import type { Message } from 'src/js/types';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { composePayload } from './composer-document';
import { bodyLines } from './message-view';
import { useChatSend } from './use-chat-send';

beforeAll(() => {
  initTranslations('en');
});

const stored = { __typename: 'Message', id: 'm1', body: 'Old text', type: 'text', entities: [] } as unknown as Message;

function setup(editAnswers: Array<'fail' | 'ok'>) {
  const sent: string[] = [];
  const edit = (answer: 'fail' | 'ok'): MockedResponse => ({
    request: { query: EDI_MESSAGE },
    variableMatcher: () => {
      sent.push('EdiMessage');
      return true;
    },
    ...(answer === 'fail'
      ? { result: { errors: [new GraphQLError('Message could not be saved')] } }
      : { result: { data: { ediMessage: null } } }),
  });
  const mocks: MockedResponse[] = [
    ...editAnswers.map(edit),
    {
      request: { query: SET_MESSAGE },
      variableMatcher: () => {
        sent.push('SetMessage');
        return true;
      },
      result: { data: { setMessage: null } },
    },
  ];
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MockedProvider mocks={mocks} cache={createCache()} showWarnings={false}>
      {children}
    </MockedProvider>
  );
  return { sent, ...renderHook(() => useChatSend({ kind: 'project', id: 'p1' }), { wrapper }) };
}

describe('sending from the composer while editing a message', () => {
  it('a failed edit comes back in edit mode with the new text, and the next Enter edits again', async () => {
    const { result, sent } = setup(['fail', 'ok']);
    act(() => result.current.setEditing(stored));
    await act(async () => {
      await expect(result.current.send(composePayload('New text', [])!)).rejects.toBeTruthy();
    });
    expect(result.current.editing?.id).toBe('m1');
    expect(bodyLines(result.current.editing?.body).join('\n')).toBe('New text');
    await act(async () => {
      await result.current.send(composePayload('New text', [])!);
    });
    expect(sent).toEqual(['EdiMessage', 'EdiMessage']);
    expect(result.current.editing).toBeNull();
  });

  it('a successful edit leaves edit mode, and the next Enter posts', async () => {
    const { result, sent } = setup(['ok']);
    act(() => result.current.setEditing(stored));
    await act(async () => {
      await result.current.send(composePayload('New text', [])!);
    });
    expect(result.current.editing).toBeNull();
    await act(async () => {
      await result.current.send(composePayload('Another', [])!);
    });
    expect(sent).toEqual(['EdiMessage', 'SetMessage']);
  });
});

describe('the mentions of an edited message', () => {
  it('are those of the new text, even when the server answers with the ones stored before', async () => {
    // The answers carry only the fields under test; the cache's complaints about the rest are noise.
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    onTestFinished(() => quiet.mockRestore());
    const old = { __typename: 'Entity', id: 'e-old', type: 'user', idMention: 'u-old', label: 'Ada', start: 0, end: 4 };
    const cache = createCache();
    const message = { ...stored, body: 'Hi @Ada', entities: [old] } as unknown as Message;
    const payload = composePayload('Hi @Bo', [{ type: 'user', id: 'u-new', label: 'Bo' }])!;
    const sentMentions: unknown[] = [];
    const mocks: MockedResponse[] = [
      {
        request: { query: EDI_MESSAGE },
        variableMatcher: (variables: Record<string, unknown>) => {
          sentMentions.push(...((variables.entities as Array<{ idMention?: string }> | undefined) ?? []).map((e) => e.idMention));
          return true;
        },
        result: { data: { ediMessage: { __typename: 'Message', id: 'm1', body: payload.body, entities: [old] } } },
      },
    ];
    const wrapper = ({ children }: { children: ReactNode }) => (
      <MockedProvider mocks={mocks} cache={cache} showWarnings={false}>
        {children}
      </MockedProvider>
    );
    const { result } = renderHook(() => useChatSend({ kind: 'project', id: 'p1' }), { wrapper });
    act(() => result.current.setEditing(message));
    await act(async () => {
      await result.current.send(payload);
    });
    const entities = (cache.extract()['Message:m1'] as { entities?: Array<{ __ref?: string; idMention?: string }> }).entities ?? [];
    const mentioned = entities.map((e) => (e.__ref ? (cache.extract()[e.__ref] as { idMention?: string }).idMention : e.idMention));
    expect(mentioned).toEqual(['u-new']);
    // The server is told too, so the new mentions are what a reload reads.
    expect(sentMentions).toEqual(['u-new']);
  });
});
