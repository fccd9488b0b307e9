/** Largest cover image accepted for upload. */
export const MAX_COVER_BYTES = 10 * 1024 * 1024;

export type CoverFileProblem = 'notImage' | 'tooLarge';

/** Why a picked file cannot become a cover, or null when it can. */
export function coverFileProblem(file: Pick<File, 'type' | 'size'>): CoverFileProblem | null {
  if (!file.type.startsWith('image/')) return 'notImage';
  if (file.size > MAX_COVER_BYTES) return 'tooLarge';
  return null;
}

/** The file as a data address, the form `uploadPublicFile` takes. */
export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('read failed'));
    reader.readAsDataURL(file);
  });
}

/**
 * The address a stored cover can be shown from. Only web and inline image addresses are drawn;
 * an empty value means no cover, and stored paths need a signed address first.
 */
export function displayableCover(cover: string | null | undefined): string | null {
  if (!cover) return null;
  if (/^https?:\/\//i.test(cover) || /^data:image\//i.test(cover)) return cover;
  return null;
}

/** The search a cover picker starts with: the first word of the item's title. */
export function firstWord(title: string | null | undefined): string {
  return (title ?? '').trim().split(/\s+/)[0] ?? '';
}
