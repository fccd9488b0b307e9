import type { TFunction } from 'i18next';
import { readableSize } from 'src/components/basics/gallery/gallery-items';
import { dispatchToast } from 'src/tessel';
import { FileTooLargeError } from 'src/utils/files/file-upload';

/** Tells the user why a file was not uploaded when storage cannot take its size; false for any other failure. */
export function noticeTooLarge(t: TFunction, error: unknown, name: string): boolean {
  if (!(error instanceof FileTooLargeError)) return false;
  dispatchToast({
    variant: 'error',
    title: t('files.tooLarge', { defaultValue: 'File is too large (max {{max}})', max: readableSize(error.maxBytes) }),
    description: name,
  });
  return true;
}
