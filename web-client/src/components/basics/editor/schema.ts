import { BlockNoteSchema, defaultInlineContentSpecs } from '@blocknote/core';
import { Mention } from './mention/Mention';

/** The library's full default block set plus the mention inline node. */
export const editorSchema = BlockNoteSchema.create({
  inlineContentSpecs: { ...defaultInlineContentSpecs, mention: Mention },
});

export type QvEditor = typeof editorSchema.BlockNoteEditor;
export type QvBlock = typeof editorSchema.Block;
