import { useCallback, useEffect, useRef } from 'react';
import { flushSync } from 'react-dom';
import { useRailStore } from 'src/components/stores/rail-state';
import { mainViews } from '../Mainscreen/main-views';

/** The first preview waits this long on one icon: a brush across the rail opens nothing. */
export const PREVIEW_DELAY_MS = 150;

/** Hover previews of rail sections in the secondary panel. */
export function useRailPreview() {
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const clear = () => {
    if (timer.current !== undefined) clearTimeout(timer.current);
    timer.current = undefined;
  };
  useEffect(() => clear, []);

  const enterIcon = useCallback((section: string, top: number) => {
    if (section === 'docs') void mainViews.Docs.load().catch(() => undefined);
    clear();
    const { preview, setPreview } = useRailStore.getState();
    // Once a preview is open the next icon shows at once.
    if (preview) {
      setPreview(section, top);
      return;
    }
    timer.current = setTimeout(() => {
      timer.current = undefined;
      useRailStore.getState().setPreview(section, top);
    }, PREVIEW_DELAY_MS);
  }, []);

  const leaveIcon = useCallback(() => {
    // Only a preview not yet shown is dropped here; a shown one waits for the next icon or the way out.
    clear();
  }, []);

  const leaveZone = useCallback(() => {
    clear();
    useRailStore.getState().setPreview(undefined);
  }, []);

  /** A click switches the panel before the route does, so the panel never shows the old section in between. */
  const commitClick = useCallback((section: string) => {
    clear();
    flushSync(() => {
      useRailStore.getState().setPreview(undefined);
      useRailStore.getState().setPending(section);
    });
  }, []);

  return { enterIcon, leaveIcon, leaveZone, commitClick };
}
