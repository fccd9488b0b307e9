/**
 * A dictated text into the composer's plain text: an empty draft takes it as it is, otherwise it
 * follows the draft's last line as a new paragraph, so texts land in the order they were spoken.
 */
export function appendDictatedText(draft: string, text: string): string {
  if (!draft.trim()) return text;
  return `${draft.replace(/\s+$/, '')}\n${text}`;
}
