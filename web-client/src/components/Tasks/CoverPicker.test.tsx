import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import 'src/test-support';
import { GET_FILES, SIGNED_UPLOAD_URL, SUGGEST_PICS, UPLOAD_PUBLIC_FILE } from 'src/js/queries';
import { coverFileProblem, displayableCover, MAX_COVER_BYTES } from 'src/hooks/tasks/cover-file';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { CoverPicker } from './CoverPicker';

beforeAll(() => {
  initTranslations('en');
});
afterEach(cleanup);

describe('cover files and addresses', () => {
  it.each([
    ['text/plain', 10, 'notImage'],
    ['', 10, 'notImage'],
    ['image/png', MAX_COVER_BYTES + 1, 'tooLarge'],
    ['image/png', MAX_COVER_BYTES, null],
    ['image/gif', 1, null],
  ])('a %s file of %d bytes: %s', (type, size, problem) => {
    expect(coverFileProblem({ type, size })).toBe(problem);
  });

  it.each([
    ['', null],
    [null, null],
    ['https://pics.example/a.jpg', 'https://pics.example/a.jpg'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['javascript:alert(1)', null],
    ['data:text/html,<b>x</b>', null],
    ['team/space/covers/a.png', null],
  ])('the stored cover %j is drawn from %j', (stored, shown) => {
    expect(displayableCover(stored)).toBe(shown);
  });
});

describe('cover picker', () => {
  // What reached storage: the picture goes there as a file, never through the API.
  const stored: { address: string; type: string; size: number }[] = [];
  class StorageXhr {
    status = 0;
    upload = {};
    onload: (() => void) | null = null;
    onerror: (() => void) | null = null;
    private address = '';
    private type = '';
    open(_method: string, address: string) {
      this.address = address;
    }
    setRequestHeader(_name: string, value: string) {
      this.type = value;
    }
    send(body: Blob) {
      stored.push({ address: this.address, type: this.type, size: body.size });
      this.status = 200;
      queueMicrotask(() => this.onload?.());
    }
  }
  beforeAll(() => {
    vi.stubGlobal('XMLHttpRequest', StorageXhr);
    document.cookie = `user=${encodeURIComponent(JSON.stringify({ id: 'u1', teamId: 't1' }))}`;
  });

  function setup(spaceId?: string) {
    const uploads: Record<string, unknown>[] = [];
    stored.length = 0;
    const mocks: MockedResponse[] = [
      {
        request: { query: SIGNED_UPLOAD_URL },
        variableMatcher: (v) => typeof v.filename === 'string' && v.filename.startsWith('t1/covers/u1/') && v.filetype === 'image/png',
        result: (v) => ({ data: { signedUploadURL: { __typename: 'SignedUpload', original: `https://storage.example/${String(v.filename)}?sig=1`, thumbnail: null } } }),
      },
      {
        request: { query: SUGGEST_PICS, variables: { name: 'Launch', value: 9 } },
        result: { data: { suggestPics: [{ __typename: 'Pic', img: 'https://pics.example/rocket.jpg', name: 'Rocket' }] } },
      },
      {
        request: { query: UPLOAD_PUBLIC_FILE },
        variableMatcher: (variables) => {
          uploads.push(variables);
          return true;
        },
        result: { data: { uploadPublicFile: { __typename: 'PublicFile', url: 'https://cdn.example/covers/x.png', path: 'covers/x.png', mimeType: 'image/png', size: 3 } } },
      },
    ];
    const picture = { __typename: 'File', id: 'f1', name: 'team.png', type: 'image/png', url: 'https://s.example/t/s/files/a?sig=1', base64: null, location: 't/s/files/a', deletedAt: null, shared: false, size: 3, duration: null, category: 'media', folder: null, author: null, project: null, privat: null, task: null, meetingroom: null, report: null, transcription: null, createdAt: '2026-01-01T00:00:00.000Z' };
    const document = { ...picture, id: 'f2', name: 'plan.pdf', type: 'application/pdf', url: 'https://s.example/t/s/files/b?sig=1', location: 't/s/files/b' };
    mocks.push({ request: { query: GET_FILES }, variableMatcher: (v) => v.project === 'space1', result: { data: { getFiles: [picture, document] } } });
    const onPick = vi.fn();
    const onRemove = vi.fn();
    render(
      <MockedProvider mocks={mocks} cache={createCache()} showWarnings={false}>
        <CoverPicker title="Launch plan" hasCover onPick={onPick} onRemove={onRemove} spaceId={spaceId} />
      </MockedProvider>,
    );
    return { uploads, onPick, onRemove };
  }

  it('suggests pictures for the first word of the title; a choice becomes the cover', async () => {
    const { onPick } = setup();
    expect((screen.getByTestId('cover-search') as HTMLInputElement).value).toBe('Launch');
    fireEvent.click(await screen.findByTestId('cover-pic'));
    expect(onPick).toHaveBeenCalledWith('https://pics.example/rocket.jpg');
  });

  it('uploads an image as a file and has it copied into covers, and refuses other files without sending them', async () => {
    const { uploads, onPick, onRemove } = setup();
    fireEvent.click(screen.getByRole('tab', { name: 'Upload' }));
    const input = screen.getByTestId('cover-file');
    fireEvent.change(input, { target: { files: [new File(['hello'], 'notes.txt', { type: 'text/plain' })] } });
    expect((await screen.findByRole('alert')).textContent).toBe('Please select an image file');
    expect(uploads).toHaveLength(0);
    expect(stored).toHaveLength(0);

    fireEvent.change(input, { target: { files: [new File([new Uint8Array([1, 2, 3])], 'pic.png', { type: 'image/png' })] } });
    await waitFor(() => expect(onPick).toHaveBeenCalledWith('https://cdn.example/covers/x.png'));
    expect(uploads[0]).toMatchObject({ folder: 'covers', name: 'pic.png' });
    expect(String(uploads[0].file)).toMatch(/^t1\/covers\/u1\/[0-9a-f-]{36}$/);
    expect(stored).toEqual([{ address: `https://storage.example/${String(uploads[0].file)}?sig=1`, type: 'image/png', size: 3 }]);

    fireEvent.click(screen.getByTestId('cover-remove'));
    expect(onRemove).toHaveBeenCalled();
  });

  it('offers the space\'s pictures only inside a space, and copies a chosen one to a public cover by its id', async () => {
    setup();
    expect(screen.queryByTestId('cover-space-tab')).toBeNull();
    cleanup();
    const { uploads, onPick } = setup('space1');
    fireEvent.click(screen.getByTestId('cover-space-tab'));
    const choices = await screen.findAllByTestId('cover-space-file');
    expect(choices).toHaveLength(1); // the PDF is no picture
    fireEvent.click(choices[0]);
    await waitFor(() => expect(onPick).toHaveBeenCalledWith('https://cdn.example/covers/x.png'));
    expect(uploads[0]).toMatchObject({ fileId: 'f1', folder: 'covers' });
    expect(uploads[0].file).toBeUndefined();
  });
});
