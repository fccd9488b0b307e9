import { idOf, type Rec, type WriteResult } from './cache-access';

/**
 * A field of the record as the helper now sees it: the value passed when the caller carried
 * one, else the stored value. Membership is judged on this view so that a partial record does
 * not drop out of lists for fields it simply did not mention.
 */
export function factValue(input: Rec, written: WriteResult, field: string): unknown {
  const given = input[field];
  return given !== undefined ? given : written.stored[field];
}

export function factId(input: Rec, written: WriteResult, field: string): string | undefined {
  return idOf(factValue(input, written, field), written.readField);
}

export function factIds(input: Rec, written: WriteResult, field: string): string[] {
  const value = factValue(input, written, field);
  if (!Array.isArray(value)) return [];
  return value.map((item) => idOf(item, written.readField)).filter((id): id is string => id !== undefined);
}
