import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { GET_FILE } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { createCache } from 'src/utils/apollo/create-cache';
import { useFileSources } from './use-file-sources';

const signed = (sig: string) => `http://storage.test/t/s/files/c1_preview?expires=1&sig=${sig}`;
const file = (sig: string) =>
  ({
    __typename: 'File',
    id: 'f1',
    name: 'a.png',
    type: 'image/png',
    shared: false,
    size: 1,
    url: null,
    base64: signed(sig),
    duration: null,
    location: null,
    category: 'media',
    folder: null,
    author: null,
    project: null,
    privat: null,
    task: null,
    meetingroom: null,
    report: null,
    transcription: null,
    createdAt: '2026-12-18T00:00:00.000Z',
    deletedAt: null,
  }) as unknown as FileRecord;

function Thumb({ record }: { record: FileRecord }) {
  const { source, onError } = useFileSources(record);
  return source ? <img alt="thumb" src={source} onError={onError} /> : <span>no preview</span>;
}

function setup(answers: FileRecord[]) {
  const cache = createCache();
  cache.writeQuery({ query: GET_FILE, variables: { file: 'f1' }, data: { getFile: file('old') } });
  const asked: string[] = [];
  const mocks: MockedResponse[] = answers.map((answer) => ({
    request: { query: GET_FILE, variables: { file: 'f1' } },
    result: () => {
      asked.push('GetFile');
      return { data: { getFile: answer } };
    },
  }));
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MockedProvider mocks={mocks} cache={cache}>
      {children}
    </MockedProvider>
  );
  // The component reads the record from the cache, as the views do.
  function FromCache() {
    const record = cache.readQuery<{ getFile: FileRecord }>({ query: GET_FILE, variables: { file: 'f1' } })?.getFile;
    return record ? <Thumb record={record} /> : null;
  }
  const view = render(<FromCache />, { wrapper });
  cache.watch({ query: GET_FILE, variables: { file: 'f1' }, optimistic: true, callback: () => view.rerender(<FromCache />) });
  return { asked };
}

describe('a thumbnail whose signed address stopped reading', () => {
  afterEach(cleanup);

  it('asks the server for the file again and shows it from the fresh address', async () => {
    const { asked } = setup([file('fresh')]);
    expect(screen.getByAltText('thumb').getAttribute('src')).toBe(signed('old'));
    act(() => {
      fireEvent.error(screen.getByAltText('thumb'));
    });
    await waitFor(() => expect(screen.getByAltText('thumb').getAttribute('src')).toBe(signed('fresh')));
    expect(asked).toEqual(['GetFile']);
  });

  it('moves on when the fresh address fails too, without asking again at once', async () => {
    const { asked } = setup([file('fresh'), file('fresher')]);
    act(() => {
      fireEvent.error(screen.getByAltText('thumb'));
    });
    await waitFor(() => expect(screen.getByAltText('thumb').getAttribute('src')).toBe(signed('fresh')));
    act(() => {
      fireEvent.error(screen.getByAltText('thumb'));
    });
    await waitFor(() => expect(screen.getByText('no preview')).toBeTruthy());
    expect(asked).toEqual(['GetFile']);
  });
});
