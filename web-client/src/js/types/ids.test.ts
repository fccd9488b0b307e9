// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { generateCuid, isCuid, isServerId, isTempId, ObjectId, tempId, tempSettingId } from './ids';

describe('generateCuid', () => {
  it('always gives 25 base-36 characters starting with "c"', () => {
    const ids = Array.from({ length: 2000 }, () => generateCuid());
    for (const id of ids) {
      expect(id).toHaveLength(25);
      expect(id).toMatch(/^c[0-9a-z]{24}$/);
    }
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('starts with the creation time in base 36, so ids sort by creation', () => {
    const now = Date.UTC(2026, 1, 17, 9, 30);
    const id = generateCuid(now);
    const time = now.toString(36);
    expect(id.slice(1, 1 + time.length)).toBe(time);
    expect(generateCuid(now + 1000) > generateCuid(now)).toBe(true);
  });

  it('cuts to 25 characters when the time needs more digits', () => {
    const far = 36 ** 10; // an 11-digit base-36 time
    const id = generateCuid(far);
    expect(id).toHaveLength(25);
    expect(id.startsWith(`c${far.toString(36)}`)).toBe(true);
  });
});

describe('ObjectId', () => {
  it('gives 24 hexadecimal digits led by the seconds since 1970', () => {
    const now = Date.UTC(2026, 1, 17, 9, 30, 15, 999);
    const id = ObjectId(now);
    expect(id).toMatch(/^[0-9a-f]{24}$/);
    expect(parseInt(id.slice(0, 8), 16)).toBe(Math.floor(now / 1000));
    expect(ObjectId(now)).not.toBe(id);
  });
});

describe('id forms', () => {
  it.each([
    ['65f1c2a9e4b0a1b2c3d4e5f6', true, false, false],
    ['65F1C2A9E4B0A1B2C3D4E5F6', true, false, false],
    ['65f1c2a9e4b0a1b2c3d4e5f', false, false, false],
    ['overview', false, false, false],
    [generateCuid(), false, true, false],
    [tempId(), false, false, true],
    [tempId('task', 42), false, false, true],
  ])('%s: server %s, cuid %s, temporary %s', (id, server, cuid, temp) => {
    expect(isServerId(id)).toBe(server);
    expect(isCuid(id)).toBe(cuid);
    expect(isTempId(id)).toBe(temp);
  });

  it('names optimistic placeholders by kind and time', () => {
    expect(tempId(undefined, 1700000000000)).toBe('temp-1700000000000');
    expect(tempId('videocall', 1700000000000)).toBe('temp-videocall-1700000000000');
    expect(tempSettingId('darkmode')).toBe('temp-darkmode');
  });
});
