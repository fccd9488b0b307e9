import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import 'src/test-support';
import { initTranslations } from 'src/utils/startup/i18n';
import { useSpaceFileDrop } from './use-space-file-drop';

const uploadFiles = vi.fn(async (files: File[]) => files.map((f, i) => ({ id: `f${i}`, name: f.name })));
vi.mock('./use-file-uploader', () => ({ useFileUploader: () => ({ uploadFiles }) }));
vi.mock('src/utils/helpers/session-cookie', () => ({ cookieUser: () => ({ id: 'u1', teamId: 't1' }) }));

beforeAll(() => {
  initTranslations('en');
});
afterEach(() => {
  cleanup();
  uploadFiles.mockClear();
});

function Row() {
  const drop = useSpaceFileDrop('space1');
  return <div data-testid="row" data-over={drop.over} {...drop.props} />;
}

const transfer = (types: string[], files: File[] = []) => ({ types, files });

describe('dropping desktop files on a space row', () => {
  it('uploads the dropped files to the root of that space', async () => {
    render(<Row />);
    const row = screen.getByTestId('row');
    const files = [new File(['a'], 'a.txt'), new File(['b'], 'b.png')];
    fireEvent.dragEnter(row, { dataTransfer: transfer(['Files'], files) });
    expect(row.dataset.over).toBe('true');
    await act(async () => {
      fireEvent.drop(row, { dataTransfer: transfer(['Files'], files) });
    });
    expect(row.dataset.over).toBe('false');
    expect(uploadFiles).toHaveBeenCalledWith(files, { teamId: 't1', project: 'space1' });
  });

  it('lets drags that carry no files pass (reordering, moving records)', async () => {
    render(<Row />);
    const row = screen.getByTestId('row');
    fireEvent.dragEnter(row, { dataTransfer: transfer(['ids', 'type']) });
    expect(row.dataset.over).toBe('false');
    await act(async () => {
      fireEvent.drop(row, { dataTransfer: transfer(['ids', 'type']) });
    });
    expect(uploadFiles).not.toHaveBeenCalled();
  });
});
