/**
 * Scalars of the workspace records as the client holds them.
 *
 * Records are plain data. Every record type keeps `id` required and every
 * other field optional: an operation selects only some fields, and a nested
 * record is often selected by its id alone (`{ id }`), so a bare reference is
 * a valid value of its record type. Views resolve references against the
 * cached lists before display.
 */

/** A record id: 24 hexadecimal digits (server), a 25-character cuid (client) or a `temp-` id (optimistic). */
export type ID = string;

/** ISO 8601 text; the client writes UTC with milliseconds (`Date.prototype.toISOString`). */
export type DateTime = string;

/** A field the server may answer with null. */
export type Maybe<T> = T | null;

export type JSONValue =
  | string
  | number
  | boolean
  | null
  | JSONValue[]
  | { [key: string]: JSONValue };

/**
 * Rich text: the block editor's document as JSON text. The empty document
 * is exactly one empty paragraph.
 */
export type RichText = string;

export const EMPTY_DOCUMENT: RichText =
  '[{"id":"temp","type":"paragraph","props":{"textColor":"default","backgroundColor":"default","textAlignment":"left"},"content":[],"children":[]}]';
