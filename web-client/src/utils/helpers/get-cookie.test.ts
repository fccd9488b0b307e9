import { describe, expect, it } from 'vitest';
import { getCookie } from './get-cookie';

describe('getCookie', () => {
  it.each([
    ['user=%7B%22id%22%3A1%7D; ws-access-token=abc', 'user', '%7B%22id%22%3A1%7D'],
    ['user=%7B%22id%22%3A1%7D; ws-access-token=abc', 'ws-access-token', 'abc'],
    ['xuser=1; user=2', 'user', '2'],
    ['a=b=c', 'a', 'b=c'],
    ['ws-access-token=abc', 'user', null],
    ['', 'user', null],
  ])('in "%s" the cookie %s is %j', (cookies, name, expected) => {
    expect(getCookie(name, cookies)).toBe(expected);
  });
});
