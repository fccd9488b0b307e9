import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useRailStore } from 'src/components/stores/rail-state';
import { activeSection, panelSection } from './rail-sections';
import { PREVIEW_DELAY_MS, useRailPreview } from './use-rail-preview';

const preview = () => useRailStore.getState().preview;

describe('rail hover previews', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    useRailStore.setState({ preview: undefined, pending: undefined, askAi: false });
  });
  afterEach(() => vi.useRealTimers());

  it('a brush across the rail opens nothing; resting opens; the next icon switches at once; leaving closes', () => {
    const { result } = renderHook(() => useRailPreview());
    const rail = result.current;
    act(() => {
      rail.enterIcon('tasks', 10);
      vi.advanceTimersByTime(PREVIEW_DELAY_MS - 50);
      rail.leaveIcon();
      rail.enterIcon('files', 20);
      vi.advanceTimersByTime(PREVIEW_DELAY_MS - 50);
      rail.leaveZone();
      vi.advanceTimersByTime(PREVIEW_DELAY_MS * 4);
    });
    expect(preview()).toBeUndefined();

    act(() => {
      rail.enterIcon('files', 20);
      vi.advanceTimersByTime(PREVIEW_DELAY_MS);
    });
    expect(preview()).toBe('files');
    act(() => {
      rail.leaveIcon();
      rail.enterIcon('chats', 30);
    });
    expect(preview()).toBe('chats');
    expect(useRailStore.getState().previewTop).toBe(30);
    act(() => rail.leaveZone());
    expect(preview()).toBeUndefined();
  });

  it('a click drops the preview and records the section before the route changes', () => {
    const { result } = renderHook(() => useRailPreview());
    act(() => {
      result.current.enterIcon('docs', 10);
      vi.advanceTimersByTime(PREVIEW_DELAY_MS);
    });
    act(() => result.current.commitClick('tasks'));
    expect(useRailStore.getState()).toMatchObject({ preview: undefined, pending: 'tasks' });
  });
});

describe('what the rail and the panel show', () => {
  it.each([
    [true, '/chats/c1', 'tasks', 'askai'],
    [false, '/chats/c1', undefined, 'chats'],
    [false, '/s1/docs', 'docs', 'docs'],
    [false, '/s1/profile', 'profile', 'overview'],
    [false, '/overview', undefined, 'overview'],
  ])('assistant %s, path %s, category %s: the active icon is %s', (askAi, path, category, active) => {
    expect(activeSection(askAi, path, category)).toBe(active);
  });

  it('the preview outranks a pending click, which outranks the route', () => {
    expect(panelSection('files', 'tasks', 'docs')).toBe('files');
    expect(panelSection(undefined, 'tasks', 'docs')).toBe('tasks');
    expect(panelSection(undefined, undefined, 'docs')).toBe('docs');
  });
});
