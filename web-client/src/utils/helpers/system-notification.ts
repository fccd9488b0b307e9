import { hostBridge } from 'src/utils/helpers/desktop-host';

export interface SystemNotification {
  title: string;
  body?: string;
}

/** True when the user cannot see the page: its window is hidden, minimised or not in front. */
export function isPageAway(doc: Document = document): boolean {
  return doc.visibilityState !== 'visible' || !doc.hasFocus();
}

/**
 * Shows a desktop notification through the host while the user is away from its window, where an
 * in-page toast goes unseen (the host's main window hides instead of closing). In front, the toast
 * is enough; in a browser, background announcements are the push service's and nothing is shown.
 * Returns whether the host was asked.
 */
export function notifyWhenAway(notification: SystemNotification): boolean {
  const host = hostBridge();
  if (!host || !isPageAway()) return false;
  const options: Record<string, string> = { title: notification.title };
  if (notification.body) options.body = notification.body;
  host.invoke('plugin:notification|notify', { options }).catch((error: unknown) => console.warn('[notifyWhenAway] notify failed:', error));
  return true;
}
