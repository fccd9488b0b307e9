import { describe, expect, it } from 'vitest';
import { appendDictatedText } from './composer-dictation';

describe('dictated texts into the composer', () => {
  it.each([
    ['', ['one', 'two', 'three'], 'one\ntwo\nthree'],
    ['  \n ', ['one', 'two'], 'one\ntwo'],
    ['Hi all', ['one'], 'Hi all\none'],
    ['Hi all\n\n', ['one', 'two'], 'Hi all\none\ntwo'],
  ])('draft %j with %j reads %j', (draft, texts, expected) => {
    expect(texts.reduce(appendDictatedText, draft)).toBe(expected);
  });
});
