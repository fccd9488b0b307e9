import { afterEach, describe, expect, it, vi } from 'vitest';
import { parseStoredWidth, SIDEBAR_WIDTH, SLIDEBAR_WIDTH } from './stored-width';

// The store reads its widths when its module loads: each case loads a fresh copy.
async function freshStore() {
  vi.resetModules();
  return (await import('./dashboard-state')).useDashboardStore;
}

describe('stored widths', () => {
  afterEach(() => window.localStorage.clear());

  it.each([
    ['missing', null, 440, 260],
    ['blank', '', 440, 260],
    ['spaces only', '   ', 440, 260],
    ['not a number', 'abc', 440, 260],
    ['too large', '9999', 600, 400],
    ['too small', '10', 350, 220],
    ['inside the bounds', '380', 380, 380],
    ['with spaces around', ' 390 ', 390, 390],
  ])('%s value reads as the right width', async (_, stored, drawer, panel) => {
    if (stored !== null) {
      window.localStorage.setItem('slidebar-width', stored);
      window.localStorage.setItem('sidebar-width', stored);
    }
    const store = await freshStore();
    expect(store.getState().slidebarWidth).toBe(drawer);
    expect(store.getState().sidebarWidth).toBe(panel);
  });

  it('a set width is clamped before it is stored and shown', async () => {
    const store = await freshStore();
    store.getState().setSidebarWidth(1000);
    store.getState().setSlidebarWidth(100);
    expect(store.getState().sidebarWidth).toBe(400);
    expect(store.getState().slidebarWidth).toBe(350);
    expect(window.localStorage.getItem('sidebar-width')).toBe('400');
    expect(window.localStorage.getItem('slidebar-width')).toBe('350');
    // and the next page load finds them
    const reloaded = await freshStore();
    expect(reloaded.getState().sidebarWidth).toBe(400);
  });

  it('parses independently of the store', () => {
    expect(parseStoredWidth('NaN', SIDEBAR_WIDTH)).toBe(260);
    expect(parseStoredWidth('Infinity', SLIDEBAR_WIDTH)).toBe(440);
  });
});

describe('drawer, modal and folders', () => {
  it('a chat and the agenda replace each other in the drawer', async () => {
    const store = await freshStore();
    const { useChatStore } = await import('./chat-state');
    useChatStore.getState().setActiveThread('m1');
    store.getState().setChat('c1');
    store.getState().setSlidebar('calendar');
    expect(store.getState()).toMatchObject({ slidebar: 'calendar', chatId: undefined });
    expect(useChatStore.getState().activeThread).toBeUndefined();
    store.getState().setChat('c2');
    expect(store.getState()).toMatchObject({ slidebar: undefined, chatId: 'c2' });
  });

  it('a modal opens only with a type, and folder processing entries come and go', async () => {
    const store = await freshStore();
    store.getState().setModal('task', { id: 't1' });
    expect(store.getState().modal).toEqual({ type: 'task', file: { id: 't1' } });
    store.getState().setModal('');
    expect(store.getState().modal).toBeUndefined();
    store.getState().setFolderProcessing('f1', 'moving');
    store.getState().setFolderProcessing('f2', 'duplicating');
    store.getState().setFolderProcessing('f1');
    expect(store.getState().processingFolders).toEqual({ f2: 'duplicating' });
  });
});
