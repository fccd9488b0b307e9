import { MockedProvider } from '@apollo/client/testing';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import 'src/test-support';
import type { Task } from 'src/js/types';
import { ThemeProvider } from 'src/tessel';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { TaskMenu } from './TaskMenu';

beforeAll(() => {
  initTranslations('en');
});
afterEach(cleanup);

const task = { __typename: 'Task', id: 't1', idCode: '3', name: 'Fix login', project: { __typename: 'Project', id: 'p1' }, users: [] } as unknown as Task;

describe('task menu', () => {
  it('sends no query until it is opened, and opens on the first press', () => {
    const asked: string[] = [];
    const cache = createCache();
    const watch = cache.watch.bind(cache);
    cache.watch = (options) => {
      asked.push('watch');
      return watch(options);
    };
    render(
      <ThemeProvider>
        <MockedProvider mocks={[]} cache={cache} showWarnings={false}>
          <MemoryRouter>
            <TaskMenu task={task} />
          </MemoryRouter>
        </MockedProvider>
      </ThemeProvider>,
    );
    expect(asked).toEqual([]);
    expect(screen.queryByText('Duplicate')).toBeNull();
    fireEvent.pointerDown(screen.getByTestId('task-menu'), { button: 0, pointerType: 'mouse' });
    expect(screen.getByText('Duplicate')).toBeTruthy();
    expect(asked.length).toBeGreaterThan(0);
  });
});
