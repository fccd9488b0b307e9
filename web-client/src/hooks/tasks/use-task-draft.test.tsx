import { MockedProvider } from '@apollo/client/testing';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { beforeAll, describe, expect, it } from 'vitest';
import 'src/test-support';
import type { Task } from 'src/js/types';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { useTaskDraft } from './use-task-draft';

beforeAll(() => {
  initTranslations('en');
});

const wrapper = ({ children }: { children: ReactNode }) => (
  <MemoryRouter>
    <MockedProvider mocks={[]} cache={createCache()} showWarnings={false}>
      {children}
    </MockedProvider>
  </MemoryRouter>
);

const task = (fields: Partial<Task>) => ({ __typename: 'Task', id: 't1', name: 'Ship it', priority: 1, ...fields }) as unknown as Task;

describe('a change of the saved task while the dialog is open', () => {
  it.each<[string, string | null, Partial<Task>, { name: string; priority: number }]>([
    ['keeps a name being typed when another field changes', 'Ship it now', { priority: 3 }, { name: 'Ship it now', priority: 3 }],
    ['keeps a name being typed when the name changes elsewhere', 'Ship it now', { name: 'Renamed', priority: 3 }, { name: 'Ship it now', priority: 3 }],
    ['takes a name changed elsewhere when nothing is being typed', null, { name: 'Renamed' }, { name: 'Renamed', priority: 1 }],
  ])('%s', (_name, typed, remote, expected) => {
    const { result, rerender } = renderHook(({ saved }) => useTaskDraft(saved, undefined), {
      wrapper,
      initialProps: { saved: task({}) },
    });
    if (typed !== null) act(() => result.current.setDraft((d) => ({ ...d, name: typed })));
    rerender({ saved: task(remote) });
    expect({ name: result.current.draft.name, priority: result.current.draft.priority }).toEqual(expected);
  });
});
