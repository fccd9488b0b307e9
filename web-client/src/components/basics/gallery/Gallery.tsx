import * as DialogPrimitive from '@radix-ui/react-dialog';
import { useQuery } from '@apollo/client';
import { ChevronLeft, ChevronRight, Download, File as FileIcon, X } from 'lucide-react';
import { useMemo, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useDashboardStore, type GalleryCustomItem } from 'src/components/stores/dashboard-state';
import { GET_FILE, GET_FILES } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { layers, PlainButton } from 'src/tessel';
import { useFileDownload } from 'src/hooks/files/use-file-download';
import { resolveFileUrl } from 'src/utils/files/file-address';
import { galleryListVariables, previewKind, readableSize, stepIndex } from './gallery-items';
import './gallery.css';

/** Enough for the files of one chat, task or folder in one page. */
const LIST_LIMIT = 100;
const PDF_VIEW = '#statusbar=0&navpanes=0&toolbar=0&view=FitH&messages=0&pagemode=none&scrollbar=0';

interface Shown {
  key: string;
  name: string;
  type: string;
  src: string;
  size?: number | null;
  file?: FileRecord;
}

/** The full-screen gallery the dashboard store asks for: a stored file and its list, or custom items. */
export function Gallery() {
  const gallery = useDashboardStore((s) => s.gallery);
  const close = useDashboardStore((s) => s.closeGallery);
  if (!gallery || (!gallery.fileId && !gallery.customItems?.length)) return null;
  return gallery.customItems?.length ? (
    <CustomGallery items={gallery.customItems} start={gallery.customIndex ?? 0} onClose={close} />
  ) : (
    <FileGallery key={gallery.fileId ?? ''} fileId={gallery.fileId ?? ''} category={gallery.category} onClose={close} />
  );
}

function FileGallery({ fileId, category, onClose }: { fileId: string; category: unknown; onClose: () => void }) {
  // Asked again each time the gallery opens: the cached record's signed addresses may have expired.
  const one = useQuery<{ getFile: FileRecord | null }>(GET_FILE, { variables: { file: fileId }, fetchPolicy: 'cache-and-network' });
  const listVariables = galleryListVariables(category, one.data?.getFile);
  const list = useQuery<{ getFiles: FileRecord[] | null }>(GET_FILES, {
    variables: { ...listVariables, limit: LIST_LIMIT },
    skip: !listVariables,
    fetchPolicy: 'cache-and-network',
  });
  const files = useMemo(() => {
    const listed = (list.data?.getFiles ?? []).filter((f) => !f.deletedAt);
    const opened = one.data?.getFile;
    if (opened && !listed.some((f) => f.id === opened.id)) return [opened, ...listed];
    return listed.length ? listed : opened ? [opened] : [];
  }, [list.data, one.data]);
  const [current, setCurrent] = useState(fileId);
  const index = Math.max(0, files.findIndex((f) => f.id === current));
  const file = files[index];
  const shown: Shown | undefined = file
    ? { key: file.id, name: file.name ?? '', type: file.type ?? '', src: file.url || resolveFileUrl(file), size: file.size, file }
    : undefined;
  const { downloadFiles } = useFileDownload();
  return (
    <GalleryFrame
      shown={shown}
      position={index}
      count={files.length}
      loading={one.loading && !file}
      onStep={(delta) => setCurrent(files[stepIndex(index, delta, files.length)]?.id ?? current)}
      onDownload={() => file && void downloadFiles([file])}
      onClose={onClose}
    />
  );
}

function CustomGallery({ items, start, onClose }: { items: GalleryCustomItem[]; start: number; onClose: () => void }) {
  const [index, setIndex] = useState(() => stepIndex(start, 0, items.length));
  const item = items[index];
  const shown: Shown = { key: `${index}`, name: item.name || item.alt || 'Image', type: item.type || 'image/*', src: item.src };
  const download = () => {
    const link = document.createElement('a');
    link.href = item.src;
    link.download = shown.name;
    link.rel = 'noopener';
    link.click();
  };
  return (
    <GalleryFrame shown={shown} position={index} count={items.length} onStep={(delta) => setIndex((i) => stepIndex(i, delta, items.length))} onDownload={download} onClose={onClose} />
  );
}

interface FrameProps {
  shown: Shown | undefined;
  position: number;
  count: number;
  loading?: boolean;
  onStep: (delta: 1 | -1) => void;
  onDownload: () => void;
  onClose: () => void;
}

// Clicks on these are the user's business; anywhere else on the backdrop closes.
const INTERACTIVE = 'button, a, img, video, audio, iframe, object, input';

function GalleryFrame({ shown, position, count, loading, onStep, onDownload, onClose }: FrameProps) {
  const { t } = useTranslation();
  // A zoom belongs to the picture it was made on; stepping on shows the next one whole.
  const [zoom, setZoom] = useState<{ key: string; x: number; y: number } | null>(null);
  const zoomed = zoom && zoom.key === shown?.key ? zoom : null;
  const setZoomed = (at: { x: number; y: number } | null) => setZoom(at && shown ? { key: shown.key, ...at } : null);
  const several = count > 1;

  const onKeyDown = (e: KeyboardEvent) => {
    if (!several) return;
    if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
      e.preventDefault();
      onStep(e.key === 'ArrowRight' ? 1 : -1);
    }
  };
  const onBackdrop = (e: MouseEvent) => {
    if (!(e.target as Element).closest(INTERACTIVE)) onClose();
  };
  const zoomAt = (e: MouseEvent<HTMLImageElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    return { x: ((e.clientX - box.left) / (box.width || 1)) * 100, y: ((e.clientY - box.top) / (box.height || 1)) * 100 };
  };

  const kind = previewKind(shown?.type);
  return (
    <DialogPrimitive.Root open onOpenChange={(open) => !open && onClose()}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="qv-gallery__backdrop" style={{ zIndex: layers.modal + 10 }} />
        <DialogPrimitive.Content
          className="qv-gallery"
          style={{ zIndex: layers.modal + 11 }}
          onKeyDown={onKeyDown}
          onClick={onBackdrop}
          aria-describedby={undefined}
          data-testid="gallery"
          data-item-view={shown?.file?.id}
        >
          <header className="qv-gallery__head">
            <DialogPrimitive.Title className="qv-gallery__title">
              {several ? (
                <span className="qv-gallery__position" data-testid="gallery-position">
                  {position + 1}
                  {t('gallery.of', { defaultValue: ' of ' })}
                  {count}
                </span>
              ) : null}
              <span data-testid="gallery-name">{shown?.name ?? ''}</span>
            </DialogPrimitive.Title>
            <PlainButton type="button" className="qv-gallery__button" onClick={onDownload} disabled={!shown} data-testid="gallery-download">
              <Download size={16} /> {t('gallery.download', { defaultValue: 'Download' })}
            </PlainButton>
            <DialogPrimitive.Close className="qv-gallery__button" aria-label={t('gallery.close', { defaultValue: 'Close' })} data-testid="gallery-close">
              <X size={18} />
            </DialogPrimitive.Close>
          </header>
          <div className="qv-gallery__stage">
            {several ? (
              <PlainButton type="button" className="qv-gallery__nav qv-gallery__nav--prev" onClick={() => onStep(-1)} aria-label={t('gallery.previous', { defaultValue: 'Previous' })} data-testid="gallery-previous">
                <ChevronLeft size={28} />
              </PlainButton>
            ) : null}
            {loading || !shown ? (
              <div className="qv-gallery__card" role="status">
                {t('gallery.loading', { defaultValue: 'Loading…' })}
              </div>
            ) : kind === 'picture' ? (
              <img
                key={shown.key}
                className={`qv-gallery__picture${zoomed ? ' qv-gallery__picture--zoomed' : ''}`}
                src={shown.src}
                alt={shown.name}
                style={zoomed ? { transformOrigin: `${zoomed.x}% ${zoomed.y}%` } : undefined}
                onClick={(e) => setZoomed(zoomed ? null : zoomAt(e))}
                onMouseMove={(e) => zoomed && setZoomed(zoomAt(e))}
                data-testid="gallery-picture"
              />
            ) : kind === 'video' ? (
              <video key={shown.key} className="qv-gallery__video" src={shown.src} controls loop autoPlay data-testid="gallery-video" />
            ) : kind === 'frame' ? (
              <iframe key={shown.key} className="qv-gallery__frame" src={shown.src} title={shown.name} sandbox="allow-scripts allow-popups" />
            ) : kind === 'pdf' ? (
              <iframe key={shown.key} className="qv-gallery__frame" src={`${shown.src}${PDF_VIEW}`} title={shown.name} />
            ) : (
              <div className="qv-gallery__card" data-testid="gallery-unsupported">
                <FileIcon size={40} />
                <strong>{shown.name.toLowerCase()}</strong>
                {shown.size != null ? <span>{readableSize(shown.size)}</span> : null}
                <p>{t('gallery.unsupported', { defaultValue: 'The preview of this file is not supported at the moment, download to see the document' })}</p>
                <PlainButton type="button" className="qv-gallery__button" onClick={onDownload}>
                  {t('gallery.downloadFile', { defaultValue: 'Download File' })}
                </PlainButton>
              </div>
            )}
            {several ? (
              <PlainButton type="button" className="qv-gallery__nav qv-gallery__nav--next" onClick={() => onStep(1)} aria-label={t('gallery.next', { defaultValue: 'Next' })} data-testid="gallery-next">
                <ChevronRight size={28} />
              </PlainButton>
            ) : null}
          </div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
