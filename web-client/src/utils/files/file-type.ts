// What a picked file really is. Browsers leave the type empty (or "application/octet-stream")
// for files whose name lost its extension; storage must serve the bytes under their real type,
// so the first bytes decide then.

export const HEADER_BYTES = 12;
const GENERIC = 'application/octet-stream';
const HEIC_BRANDS = ['heic', 'heix', 'hevc', 'heim', 'heis', 'mif1', 'msf1'];

function startsWith(bytes: Uint8Array, signature: number[], offset = 0): boolean {
  return signature.every((byte, i) => bytes[offset + i] === byte);
}

function ascii(bytes: Uint8Array, offset: number, length: number): string {
  return String.fromCharCode(...bytes.slice(offset, offset + length));
}

/** The type the first bytes of a file name, or null when none matches. */
export function typeFromHeader(bytes: Uint8Array): string | null {
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47])) return 'image/png';
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (startsWith(bytes, [0x47, 0x49, 0x46, 0x38])) return 'image/gif';
  if (startsWith(bytes, [0x52, 0x49, 0x46, 0x46]) && startsWith(bytes, [0x57, 0x45, 0x42, 0x50], 8)) return 'image/webp';
  if (startsWith(bytes, [0x42, 0x4d])) return 'image/bmp';
  if (startsWith(bytes, [0x25, 0x50, 0x44, 0x46])) return 'application/pdf';
  if (startsWith(bytes, [0x1a, 0x45, 0xdf, 0xa3])) return 'video/webm';
  if (startsWith(bytes, [0x66, 0x74, 0x79, 0x70], 4)) return HEIC_BRANDS.includes(ascii(bytes, 8, 4)) ? 'image/heic' : 'video/mp4';
  return null;
}

function readHeader(file: Blob): Promise<Uint8Array> {
  const slice = file.slice(0, HEADER_BYTES);
  if (typeof slice.arrayBuffer === 'function') return slice.arrayBuffer().then((buffer) => new Uint8Array(buffer));
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error ?? new Error('read failed'));
    reader.readAsArrayBuffer(slice);
  });
}

/** The file's own type when it has a specific one; else what its first bytes say; else its own. */
export async function resolveType(file: Blob): Promise<string> {
  if (file.type && file.type !== GENERIC) return file.type;
  try {
    return typeFromHeader(await readHeader(file)) ?? file.type;
  } catch {
    return file.type;
  }
}

/** The same bytes labelled with `type`; the file itself when the label is unchanged. */
export function retype<T extends Blob>(file: T, type: string): T | File {
  if (!type || file.type === type) return file;
  const name = (file as unknown as File).name ?? 'file';
  return new File([file], name, { type });
}

export const isImageType = (type?: string | null) => Boolean(type && type.includes('image'));
export const isVideoType = (type?: string | null) => Boolean(type && type.includes('video'));
export const isPdfType = (type?: string | null) => Boolean(type && type.includes('pdf'));
