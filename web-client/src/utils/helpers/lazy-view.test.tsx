import { act, cleanup, render, screen } from '@testing-library/react';
import { Suspense, type ComponentType } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { lazyView } from './lazy-with-retry';

function Fallback({ shown }: { shown: string[] }) {
  shown.push('fallback');
  return <p>loading</p>;
}

describe('lazyView', () => {
  afterEach(cleanup);

  it('shows a preloaded view on its first render, without its fallback', async () => {
    const View = lazyView(() => Promise.resolve({ default: () => <p>the view</p> }));
    await View.load();
    const shown: string[] = [];
    render(
      <Suspense fallback={<Fallback shown={shown} />}>
        <View />
      </Suspense>,
    );
    expect(screen.getByText('the view')).not.toBeNull();
    expect(shown).toEqual([]);
  });

  it('shows the fallback while a view not yet loaded arrives, and loads it once', async () => {
    let imports = 0;
    let deliver: (module: { default: ComponentType }) => void = () => undefined;
    const View = lazyView(() => {
      imports += 1;
      return new Promise<{ default: ComponentType }>((resolve) => {
        deliver = resolve;
      });
    });
    const shown: string[] = [];
    render(
      <Suspense fallback={<Fallback shown={shown} />}>
        <View />
      </Suspense>,
    );
    expect(screen.getByText('loading')).not.toBeNull();
    void View.load();
    await act(async () => deliver({ default: () => <p>the view</p> }));
    expect(await screen.findByText('the view')).not.toBeNull();
    expect(shown.length).toBeGreaterThan(0);
    expect(imports).toBe(1);
  });
});
