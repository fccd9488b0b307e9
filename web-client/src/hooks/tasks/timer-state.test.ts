import { afterEach, describe, expect, it } from 'vitest';
import { parseManualDuration, formatTime, formatTimeDigital } from './time-format';
import { runningMs, useTimerStore } from './timer-state';

const T0 = Date.UTC(2026, 0, 5, 9, 0, 0);
const task = (id: string) => ({ id, name: `Task ${id}`, color: '#fff' });
const timer = () => useTimerStore.getState();

afterEach(() => {
  timer().resetTimer();
  localStorage.clear();
});

describe('timer', () => {
  it('pause, resume and stop save the whole time, starting at the first start', () => {
    timer().startTimer(task('a'), T0);
    timer().pauseTimer(T0 + 90_000);
    timer().resumeTimer(T0 + 600_000);
    const entry = timer().stopTimer(T0 + 630_700);
    expect(entry).toEqual({ taskId: 'a', duration: 120, startTime: new Date(T0).toISOString() });
    expect(timer().activeTask).toBeNull();
  });

  it('stopping a paused timer still hands back its time', () => {
    timer().startTimer(task('a'), T0);
    timer().pauseTimer(T0 + 45_500);
    expect(timer().stopTimer(T0 + 999_000)).toEqual({ taskId: 'a', duration: 45, startTime: new Date(T0).toISOString() });
  });

  it('starting on another task hands back the first task\'s time and starts the second from 0', () => {
    timer().startTimer(task('a'), T0);
    const handed = timer().startTimer(task('b'), T0 + 30_000);
    expect(handed).toEqual({ taskId: 'a', duration: 30, startTime: new Date(T0).toISOString() });
    expect(timer().activeTask?.id).toBe('b');
    expect(runningMs(timer(), T0 + 31_000)).toBe(1000);
  });

  it('under one second records nothing; starting the running task again changes nothing', () => {
    timer().startTimer(task('a'), T0);
    expect(timer().startTimer(task('a'), T0 + 500)).toBeNull();
    expect(timer().startTime).toBe(T0);
    expect(timer().stopTimer(T0 + 999)).toBeNull();
  });

  it('survives a reload through timer-storage and counts the time the page was closed', async () => {
    timer().startTimer(task('a'), T0);
    const stored = localStorage.getItem('timer-storage');
    expect(JSON.parse(stored!).state).toMatchObject({ activeTask: { id: 'a' }, startTime: T0, isRunning: true, elapsedTime: 0 });
    useTimerStore.setState({ activeTask: null, startTime: null, firstStartTime: null, isRunning: false, elapsedTime: 0 });
    localStorage.setItem('timer-storage', stored!);
    await useTimerStore.persist.rehydrate();
    expect(timer().activeTask?.id).toBe('a');
    expect(timer().stopTimer(T0 + 3_600_000)?.duration).toBe(3600);
  });
});

describe('time texts', () => {
  it.each([
    ['1h 30m', 5400],
    ['2,5h', 9000],
    ['1.25h', 4500],
    ['45', 0],
    ['0.0001h', 0],
  ])('manual %s is %i whole seconds', (text, seconds) => {
    expect(parseManualDuration(text)).toBe(seconds);
    expect(Number.isInteger(parseManualDuration(text))).toBe(true);
  });

  it('formats durations', () => {
    expect(formatTime(3725)).toBe('1h 2m 5s');
    expect(formatTime(65)).toBe('1m 5s');
    expect(formatTime(5)).toBe('5s');
    expect(formatTimeDigital(65)).toBe('01:05');
    expect(formatTimeDigital(3725)).toBe('01:02:05');
  });
});

describe('estimates', async () => {
  const { convertTime, formatEstimate } = await import('./estimate');
  it.each([
    ['2,5h', { weeks: 0, days: 0, hours: 2, minutes: 30 }],
    ['1w 2d', { weeks: 1, days: 2, hours: 0, minutes: 0 }],
    ['3 Stunden', { weeks: 0, days: 0, hours: 3, minutes: 0 }],
    ['90', null],
  ])('%s', (text, length) => {
    expect(convertTime(text)).toEqual(length);
  });
  it('formats', () => {
    expect(formatEstimate({ weeks: 1, days: 2, hours: 1, minutes: 5 })).toBe('1 week 2 days 1 hour 5 min');
  });
});
