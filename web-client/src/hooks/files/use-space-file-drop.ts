import { useState, type DragEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { dispatchToast } from 'src/tessel';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import { useFileUploader } from './use-file-uploader';

const carriesFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes('Files');

/**
 * Makes an element a drop target for desktop files that go to the root of `spaceId`. Other
 * drags (records, reordering) pass through untouched.
 */
export function useSpaceFileDrop(spaceId: string) {
  const { t } = useTranslation();
  const { uploadFiles } = useFileUploader();
  const [depth, setDepth] = useState(0);

  const upload = async (files: File[]) => {
    const teamId = cookieUser()?.teamId;
    if (!files.length || !teamId) return;
    const created = await uploadFiles(files, { teamId, project: spaceId });
    if (!created.length) {
      dispatchToast({ variant: 'error', title: t('files.uploadFailed', { defaultValue: 'Upload failed' }) });
      return;
    }
    dispatchToast({
      title: t('files.tree.uploaded', { defaultValue: 'New File Uploaded' }),
      description: created.length === 1 ? (created[0].name ?? '') : t('files.tree.count', { defaultValue: '{{count}} files', count: created.length }),
    });
  };

  const props = {
    onDragEnter: (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      setDepth((n) => n + 1);
    },
    onDragOver: (event: DragEvent) => {
      if (carriesFiles(event)) event.preventDefault();
    },
    onDragLeave: (event: DragEvent) => {
      if (carriesFiles(event)) setDepth((n) => Math.max(0, n - 1));
    },
    onDrop: (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      setDepth(0);
      void upload(Array.from(event.dataTransfer.files));
    },
  };
  return { props, over: depth > 0 };
}
