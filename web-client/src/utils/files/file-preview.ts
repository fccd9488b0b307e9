// The instant preview and the stored thumbnail of a picked file: pictures are read and
// downscaled, videos give a frame near the start, everything else has no preview.
import { isImageType, isVideoType, retype } from './file-type';

export const THUMBNAIL_SIZE = 720;
export const THUMBNAIL_QUALITY = 0.72;
export const THUMBNAIL_TYPE = 'image/jpeg';
export const THUMBNAIL_SUFFIX = '_preview';
const POSTER_SECONDS = 2.5;
/** A preview that takes longer (a seek that never ends, a picture that never decodes) is given up. */
export const PREVIEW_TIMEOUT_MS = 10_000;

export type FileCategory = 'media' | 'document';

export interface FilePreview {
  base64?: string;
  blob?: Blob;
  thumbnail?: Blob;
  category: FileCategory;
  duration?: number;
  type: string;
}

/** The thumbnail's size: the longer side at most 720 px, never enlarged. */
export function thumbnailSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, THUMBNAIL_SIZE / Math.max(width, height));
  return { width: Math.round(width * scale), height: Math.round(height * scale) };
}

/** Pictures a browser can draw: HEIC and Adobe formats cannot be. */
export function drawablePicture(type: string): boolean {
  return isImageType(type) && !type.includes('heic') && !type.includes('adobe');
}

function readDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('read failed'));
    reader.readAsDataURL(file);
  });
}

function downscale(source: CanvasImageSource, width: number, height: number): Promise<Blob | undefined> {
  if (!width || !height) return Promise.resolve(undefined);
  const size = thumbnailSize(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) return Promise.resolve(undefined);
  context.drawImage(source, 0, 0, size.width, size.height);
  return new Promise((resolve) => canvas.toBlob((blob) => resolve(blob ?? undefined), THUMBNAIL_TYPE, THUMBNAIL_QUALITY));
}

async function picturePreview(file: Blob, type: string): Promise<FilePreview> {
  try {
    const base64 = await readDataUrl(retype(file, type));
    const blob = await (await fetch(base64)).blob();
    const image = new Image();
    image.decoding = 'async';
    image.src = base64;
    await image.decode();
    const thumbnail = await downscale(image, image.naturalWidth, image.naturalHeight);
    return { base64, blob, thumbnail, category: 'media', type };
  } catch {
    return { category: 'media', type };
  }
}

function videoPreview(file: Blob, type: string, timeoutMs: number): Promise<FilePreview> {
  return new Promise((resolve) => {
    const address = URL.createObjectURL(file);
    const video = document.createElement('video');
    let settled = false;
    const done = (preview: FilePreview) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      video.removeAttribute('src');
      URL.revokeObjectURL(address);
      resolve(preview);
    };
    const timer = setTimeout(() => done({ category: 'media', type }), timeoutMs);
    video.muted = true;
    video.preload = 'metadata';
    video.onerror = () => done({ category: 'media', type });
    video.onloadedmetadata = () => {
      video.currentTime = Math.min(POSTER_SECONDS, video.duration || 0);
    };
    video.onseeked = () => {
      const canvas = document.createElement('canvas');
      canvas.width = video.videoWidth;
      canvas.height = video.videoHeight;
      const context = canvas.getContext('2d');
      const duration = Number.isFinite(video.duration) ? Math.round(video.duration) : undefined;
      if (!context || !canvas.width || !canvas.height) {
        done({ category: 'media', type, duration });
        return;
      }
      context.drawImage(video, 0, 0);
      const base64 = canvas.toDataURL('image/png');
      void Promise.all([fetch(base64).then((r) => r.blob()), downscale(video, video.videoWidth, video.videoHeight)]).then(
        ([blob, thumbnail]) => done({ base64, blob, thumbnail, category: 'media', type, duration }),
        () => done({ category: 'media', type, duration }),
      );
    };
    video.src = address;
  });
}

/**
 * Preview, thumbnail, category and duration of a file of the resolved `type`. It never holds an
 * upload up for longer than `timeoutMs`: past it the file goes without a preview.
 */
export function generateFilePreview(file: Blob, type: string, timeoutMs = PREVIEW_TIMEOUT_MS): Promise<FilePreview> {
  if (isVideoType(type) && !drawablePicture(type)) return videoPreview(file, type, timeoutMs);
  if (!drawablePicture(type)) return Promise.resolve({ category: 'document', type });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const givenUp = new Promise<FilePreview>((resolve) => {
    timer = setTimeout(() => resolve({ category: 'media', type }), timeoutMs);
  });
  return Promise.race([picturePreview(file, type), givenUp]).finally(() => clearTimeout(timer));
}
