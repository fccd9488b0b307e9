import { useQuery } from '@apollo/client';
import { Download, File as FileIcon, MoreHorizontal, Upload } from 'lucide-react';
import { useRef, useState, type DragEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { GET_FILES } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { Button, dispatchToast, Icon, PlainButton } from 'src/tessel';
import { useFileDelete } from 'src/hooks/files/use-file-delete';
import { useFileDownload } from 'src/hooks/files/use-file-download';
import { useFileUploader } from 'src/hooks/files/use-file-uploader';
import { useTaskFileLinks } from 'src/hooks/tasks/use-task-file-links';
import { useUsers } from 'src/hooks/users/use-users';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useFileSources } from 'src/hooks/files/use-file-sources';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import './TaskAttachments.css';

/** Enough for every attachment of a task in one page. */
const TASK_FILES_LIMIT = 100;

export interface TaskAttachmentsProps {
  taskId: string;
  spaceId: string | null;
  /** The task's own list of attached file ids. */
  fileIds: string[];
}

function shortDate(value: string | null | undefined): string {
  if (!value) return '';
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString(undefined, { day: 'numeric', month: 'short', year: 'numeric' });
}

function Thumbnail({ file }: { file: FileRecord }) {
  const { source, onError } = useFileSources(file);
  if (!source) return <Icon icon={FileIcon} size={20} />;
  return <img src={source} alt="" loading="lazy" decoding="async" onError={onError} />;
}

/** The task dialog's "Uploaded Files": the task's files, upload (button or drop), download and delete. */
export function TaskAttachments({ taskId, spaceId, fileIds }: TaskAttachmentsProps) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  const [dragging, setDragging] = useState(0);
  const [uploading, setUploading] = useState(false);
  const [menu, setMenu] = useState<string | null>(null);
  const { resolveUser } = useUsers();
  const { uploadFiles } = useFileUploader();
  const { downloadFiles } = useFileDownload();
  const { delFile } = useFileDelete();
  const { linkFiles, unlinkFile } = useTaskFileLinks(taskId, fileIds);
  const list = useQuery<{ getFiles: FileRecord[] | null }>(GET_FILES, { variables: { task: taskId, limit: TASK_FILES_LIMIT } });
  const files = [...(list.data?.getFiles ?? [])]
    .filter((file) => !file.deletedAt)
    .sort((a, b) => String(b.createdAt ?? '').localeCompare(String(a.createdAt ?? '')));

  const upload = async (picked: File[]) => {
    const teamId = cookieUser()?.teamId;
    if (!picked.length || !teamId || !spaceId) return;
    setUploading(true);
    try {
      const created = await uploadFiles(picked, { teamId, project: spaceId, task: taskId });
      if (created.length) linkFiles(created.map((file) => file.id));
      if (created.length < picked.length) {
        dispatchToast({ variant: 'error', title: t('files.uploadFailed', { defaultValue: 'Upload failed' }) });
      }
    } finally {
      setUploading(false);
    }
  };

  const remove = async (file: FileRecord) => {
    setMenu(null);
    if (await delFile(file.id)) unlinkFile(file.id);
  };

  const open = (file: FileRecord) => {
    setMenu(null);
    if (!file.id) {
      dispatchToast({ title: t('files.preview', { defaultValue: 'Preview' }), description: `${file.name ?? ''}${t('files.notAvailable', { defaultValue: ' is not available yet' })}` });
      return;
    }
    useDashboardStore.getState().setGallery(file.id);
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(0);
    void upload(Array.from(event.dataTransfer.files));
  };

  return (
    <div
      className="qv-attachments"
      data-testid="task-attachments"
      onDragEnter={(e) => {
        if (!e.dataTransfer.types.includes('Files')) return;
        e.preventDefault();
        setDragging((n) => n + 1);
      }}
      onDragLeave={() => setDragging((n) => Math.max(0, n - 1))}
      onDragOver={(e) => e.dataTransfer.types.includes('Files') && e.preventDefault()}
      onDrop={onDrop}
    >
      <div className="qv-attachments__header">
        <div className="qv-dialog-section-title">{t('files.attachments.title', { defaultValue: 'Uploaded Files' })}</div>
        <span className="qv-column__spacer" />
        {files.length ? (
          <Button size="small" variant="ghost" onClick={() => void downloadFiles(files)} data-testid="attachments-download-all">
            <Icon icon={Download} size={14} /> {t('files.download', { defaultValue: 'Download' })}
          </Button>
        ) : null}
        <Button size="small" variant="ghost" disabled={uploading || !spaceId} onClick={() => input.current?.click()} data-testid="attachments-upload">
          <Icon icon={Upload} size={14} /> {t('files.upload', { defaultValue: 'Upload' })}
        </Button>
        <input
          ref={input}
          type="file"
          multiple
          hidden
          data-testid="attachments-input"
          onChange={(e) => {
            const picked = Array.from(e.target.files ?? []);
            e.target.value = '';
            void upload(picked);
          }}
        />
      </div>
      {dragging > 0 ? (
        <div className="qv-attachments__drop" data-testid="attachments-drop">
          {t('files.attachments.drop', { defaultValue: 'Drop your files here to' })} <strong>{t('files.upload', { defaultValue: 'Upload' })}</strong>
        </div>
      ) : null}
      <ul className="qv-attachments__list">
        {files.map((file) => {
          const author = resolveUser(file.author);
          return (
            <li key={file.id} className="qv-attachments__item" data-testid="attachment">
              <PlainButton type="button" className="qv-attachments__open" onClick={() => open(file)}>
                <span className="qv-attachments__thumb">
                  <Thumbnail file={file} />
                </span>
                <span className="qv-attachments__name" data-testid="attachment-name">
                  {file.name}
                </span>
                <span className="qv-attachments__meta">
                  {shortDate(file.createdAt)}
                  {author ? ` · ${[author.firstname, author.lastname].filter(Boolean).join(' ') || author.email || ''}` : ''}
                </span>
              </PlainButton>
              <PlainButton type="button" className="qv-icon-button" aria-label={t('files.menu', { defaultValue: 'File menu' })} onClick={() => setMenu(menu === file.id ? null : file.id)} data-testid="attachment-menu">
                <Icon icon={MoreHorizontal} size={14} />
              </PlainButton>
              {menu === file.id ? (
                <div className="qv-attachments__menu" role="menu">
                  <PlainButton type="button" role="menuitem" onClick={() => open(file)}>
                    {t('files.open', { defaultValue: 'Open' })}
                  </PlainButton>
                  <PlainButton
                    type="button"
                    role="menuitem"
                    data-testid="attachment-download"
                    onClick={() => {
                      setMenu(null);
                      void downloadFiles([file]);
                    }}
                  >
                    {t('files.download', { defaultValue: 'Download' })}
                  </PlainButton>
                  <PlainButton type="button" role="menuitem" data-testid="attachment-delete" onClick={() => void remove(file)}>
                    {t('files.delete', { defaultValue: 'Delete' })}
                  </PlainButton>
                </div>
              ) : null}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
