import { useQuery } from '@apollo/client';
import { File as FileIcon, Play } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { GET_FILE } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { chatVariables, type ChatRef } from 'src/hooks/messages/message-view';
import { useFileSources } from 'src/hooks/files/use-file-sources';
import { isImageType, isVideoType } from 'src/utils/files/file-type';
import { readableSize } from 'src/components/basics/gallery/gallery-items';
import { PlainButton } from 'src/tessel';

/**
 * The attachment of a file message: pictures and videos as a tile that opens the gallery on
 * this chat's files, anything else as a card with name and size. A record that came without
 * its details (an older server) is completed by id.
 */
export function MessageFile({ file, chat }: { file: FileRecord | null | undefined; chat: ChatRef }) {
  const { t } = useTranslation();
  const complete = Boolean(file?.name);
  const fetched = useQuery<{ getFile: FileRecord | null }>(GET_FILE, { variables: { file: file?.id }, skip: !file?.id || complete });
  const record = complete ? file : (fetched.data?.getFile ?? file);
  const { source, onError } = useFileSources(record);

  if (!record?.id || (!complete && !fetched.loading && !fetched.data?.getFile)) {
    return <div className="qv-message__file qv-message__file--gone">{t('chats.fileRemoved', { defaultValue: 'File Removed' })}</div>;
  }
  const media = isImageType(record.type) || isVideoType(record.type);
  const open = () => useDashboardStore.getState().setGallery(record.id, chatVariables(chat));
  if (media) {
    return (
      <PlainButton type="button" className="qv-message__tile" onClick={open} data-gallery-origin={record.id} data-testid="message-file" aria-label={`${t('chats.openFile', { defaultValue: 'Open' })} ${record.name ?? ''}`}>
        {source ? <img src={source} alt={record.name ?? ''} loading="lazy" decoding="async" onError={onError} /> : <FileIcon size={28} />}
        {isVideoType(record.type) ? (
          <span className="qv-message__play" aria-hidden>
            <Play size={22} />
          </span>
        ) : null}
      </PlainButton>
    );
  }
  return (
    <PlainButton type="button" className="qv-message__card" onClick={open} data-testid="message-file">
      <FileIcon size={20} />
      <span className="qv-message__card-name">{record.name}</span>
      <span className="qv-message__time">{readableSize(record.size ?? 0)}</span>
    </PlainButton>
  );
}
