import { ApolloProvider } from '@apollo/client';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { recordingClient } from 'src/components/auth/auth-test-harness';
import { useTagUpdate } from 'src/hooks/tags/use-tag-update';
import { useSpaceUpdate } from './use-space-update';

function withClient() {
  const { client, sent } = recordingClient(() => ({ data: { ediTag: null, ediProject: null } }));
  const wrapper = ({ children }: { children: ReactNode }) => <ApolloProvider client={client}>{children}</ApolloProvider>;
  return { wrapper, sent };
}

describe('renaming to a blank name', () => {
  it.each(['', '   ', '\n\t'])('is refused for a list or a space without asking the server (%j)', async (name) => {
    const { wrapper, sent } = withClient();
    const { result } = renderHook(() => ({ tag: useTagUpdate(), space: useSpaceUpdate() }), { wrapper });
    await act(async () => {
      expect(await result.current.tag.ediTag('t1', { name })).toBeNull();
      expect(await result.current.space.updateSpace({ id: 's1', name })).toBeNull();
    });
    expect(sent).toEqual([]);
  });

  it('a real name is sent trimmed', async () => {
    const { wrapper, sent } = withClient();
    const { result } = renderHook(() => useTagUpdate(), { wrapper });
    await act(async () => {
      await result.current.ediTag('t1', { name: '  Sprint 2 ' });
    });
    expect(sent).toEqual([{ name: 'EdiTag', variables: { id: 't1', name: 'Sprint 2' } }]);
  });
});
