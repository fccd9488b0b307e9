// Addresses of stored files: the storage address of a path, what a file record is shown from,
// and which preview a card tries first.
import { config } from 'src/utils/startup/config';
import type { File as FileRecord } from 'src/js/types/file';
import { THUMBNAIL_SUFFIX } from './file-preview';

export const GRID_WIDTH = 480;
export const INLINE_WIDTH = 96;
export const COVER_FILE_PREFIX = 'quorvane-file:';

/** The storage address of a path: the file-storage base and the path joined by exactly one "/". */
export function storageAddress(path: string, base: string = config.storageUrl): string {
  if (!base) return path;
  return `${base.replace(/\/+$/, '')}/${path.replace(/^\/+/, '')}`;
}

/** A scheme and "//", or a protocol-relative "//". */
export function isAbsoluteAddress(value: string): boolean {
  return /^[a-z][a-z0-9+.-]*:\/\//i.test(value) || value.startsWith('//');
}

/** What a file record is shown from: its absolute `url`, else the storage address of its location. */
export function resolveFileUrl(file: Pick<FileRecord, 'url' | 'location'>, base: string = config.storageUrl): string {
  if (file.url && isAbsoluteAddress(file.url)) return file.url;
  if (file.location) return base ? storageAddress(file.location, base) : `/${file.location.replace(/^\/+/, '')}`;
  return file.url ?? '';
}

/** A stored address or path as an absolute address; with no storage base it stays as it is. */
export function normalizePublicAssetUrl(value: string, base: string = config.storageUrl): string {
  if (!value || isAbsoluteAddress(value) || value.startsWith('data:') || !base) return value;
  return storageAddress(value, base);
}

/** The file id of a cover that points at a workspace file, or null. */
export function parseFileCoverId(cover: string | null | undefined): string | null {
  if (!cover?.startsWith(COVER_FILE_PREFIX)) return null;
  return cover.slice(COVER_FILE_PREFIX.length) || null;
}

const PICTURE_EXTENSION = /\.(png|jpe?g|gif|webp|avif|bmp|svg)$/i;

function beforeQuery(address: string): string {
  return address.split(/[?#]/)[0] ?? address;
}

/** The thumbnail worth loading for a card, or null. */
export function thumbnailOf(file: Pick<FileRecord, 'base64' | 'url'>): string | null {
  const thumb = file.base64;
  if (!thumb || thumb === file.url) return null;
  if (thumb.startsWith('data:')) return thumb.startsWith('data:image/') ? thumb : null;
  if (!isAbsoluteAddress(thumb) && !thumb.startsWith('/')) return null;
  const bare = beforeQuery(thumb);
  return bare.endsWith(THUMBNAIL_SUFFIX) || PICTURE_EXTENSION.test(bare) ? thumb : null;
}

const PICTURE_TYPE = /image|png|jpg|jpeg|gif|webp|svg|heic/i;

/** Whether a file is a picture by its type, or by its name when the type says nothing. */
export function isPictureFile(file: Pick<FileRecord, 'type' | 'name'>): boolean {
  const type = file.type ?? '';
  if (type && type !== 'application/octet-stream') return PICTURE_TYPE.test(type);
  return PICTURE_EXTENSION.test(file.name ?? '');
}

/** Previews to try in order: the thumbnail, then the original when it is a picture. */
export function previewSources(file: Pick<FileRecord, 'base64' | 'url' | 'type' | 'name' | 'location'>): string[] {
  const sources: string[] = [];
  const thumb = thumbnailOf(file);
  if (thumb) sources.push(thumb);
  const original = resolveFileUrl(file);
  if (original && isPictureFile(file) && !sources.includes(original)) sources.push(original);
  return sources;
}

/** An address under the storage base without a query gets the storage's resize transform. */
export function tileSource(address: string, width: number, base: string = config.storageUrl): string {
  if (!base || !address.startsWith(`${base.replace(/\/+$/, '')}/`) || address.includes('?')) return address;
  return `${address}?imop=Resize,width=${width};Convert,format=webp`;
}
