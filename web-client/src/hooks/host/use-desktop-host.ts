import { isDesktopHost } from 'src/utils/helpers/desktop-host';
import { openMeetingWindow, openWindow } from 'src/utils/helpers/open-window';

export interface DesktopHost {
  /** Inside a window of the desktop host (checked on every render, never remembered). */
  isHost: boolean;
  openWindow: typeof openWindow;
  openMeetingWindow: typeof openMeetingWindow;
}

/** What views need to behave differently in the desktop host: where links and meetings open. */
export function useDesktopHost(): DesktopHost {
  return { isHost: isDesktopHost(), openWindow, openMeetingWindow };
}
