/** What the mobile toolbar's insert buttons put after the current block. */
export const MOBILE_INSERTS = ['table', 'image', 'video', 'audio', 'file'] as const;
export type MobileInsert = (typeof MOBILE_INSERTS)[number];

export function mobileInsertBlock(kind: MobileInsert) {
  if (kind === 'table') {
    const row = () => ({ cells: [[], [], []] as never[][] });
    return { type: 'table' as const, content: { type: 'tableContent' as const, rows: [row(), row()] } };
  }
  return { type: kind };
}
