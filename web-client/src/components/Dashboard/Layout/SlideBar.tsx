import { CalendarDays, X } from 'lucide-react';
import { useEffect, useRef, useState, type WheelEvent as ReactWheelEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { Icon, PlainButton } from 'src/tessel';
import { useResizeHandle } from './use-resize-handle';

export const SLIDE_MS = 250;

/** The nearest element under the pointer that can scroll vertically. */
export function scrollableAt(start: Element | null): HTMLElement | null {
  for (let el = start as HTMLElement | null; el; el = el.parentElement) {
    const overflow = getComputedStyle(el).overflowY;
    if (el.scrollHeight - el.clientHeight > 1 && (overflow === 'auto' || overflow === 'scroll')) return el;
  }
  return null;
}

function Agenda() {
  const { t } = useTranslation();
  return (
    <div className="qv-slidebar__empty" data-testid="agenda-empty">
      <Icon icon={CalendarDays} size={28} />
      <p>{t('workspace.noAgenda')}</p>
    </div>
  );
}

/** The right-hand drawer: the agenda, or a chat outside the chat routes. */
export function SlideBar() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const slidebar = useDashboardStore((s) => s.slidebar);
  const chatId = useDashboardStore((s) => s.chatId);
  const width = useDashboardStore((s) => s.slidebarWidth);
  const modalOpen = useDashboardStore((s) => Boolean(s.modal));
  const setSlidebarWidth = useDashboardStore((s) => s.setSlidebarWidth);
  const setChat = useDashboardStore((s) => s.setChat);
  const setSlidebar = useDashboardStore((s) => s.setSlidebar);
  const container = useRef<HTMLElement>(null);
  const chatShown = Boolean(chatId) && !pathname.startsWith('/chats');
  const open = Boolean(slidebar) || chatShown;

  // The chat mounts after the slide; once closed its content stays for the slide out.
  const [chatReady, setChatReady] = useState(false);
  const [lingering, setLingering] = useState<string | undefined>(undefined);
  useEffect(() => {
    const timer = chatShown
      ? setTimeout(() => {
          setChatReady(true);
          setLingering(chatId);
        }, SLIDE_MS)
      : setTimeout(() => {
          setChatReady(false);
          setLingering(undefined);
        }, SLIDE_MS);
    return () => clearTimeout(timer);
  }, [chatShown, chatId]);
  const shownChat = chatShown ? chatId : lingering;

  const startResize = useResizeHandle(
    (x) => (container.current?.getBoundingClientRect().right ?? window.innerWidth) - x,
    setSlidebarWidth,
  );

  // Over an open modal the drawer's own events must not count as clicks outside the modal.
  const stop = modalOpen ? (event: { stopPropagation: () => void }) => event.stopPropagation() : undefined;
  const forwardWheel = modalOpen
    ? (event: ReactWheelEvent) => {
        const target = scrollableAt(document.elementFromPoint(event.clientX, event.clientY));
        if (target) target.scrollTop += event.deltaY;
      }
    : undefined;

  const close = () => {
    if (slidebar) setSlidebar(undefined);
    else setChat(undefined);
  };

  return (
    <aside
      ref={container}
      className={`qv-slidebar${open ? ' qv-slidebar--open' : ''}`}
      style={{ width: open ? width : 0, transition: `width ${SLIDE_MS}ms ease` }}
      aria-hidden={!open}
      data-testid="slidebar"
      onPointerDown={stop}
      onMouseDown={stop}
      onFocus={stop}
      onWheel={forwardWheel}
    >
      {open ? (
        <>
          <div
            className="qv-slidebar__resize"
            role="separator"
            aria-orientation="vertical"
            aria-label={t('workspace.resizeDrawer')}
            data-testid="slidebar-resize"
            onPointerDown={startResize}
          />
          <div className="qv-slidebar__head">
            <span>{slidebar === 'calendar' ? t('workspace.calendarTitle') : t('workspace.chat')}</span>
            <PlainButton type="button" className="qv-topbar__icon" aria-label={t('dialog.close')} onClick={close}>
              <Icon icon={X} size={16} />
            </PlainButton>
          </div>
        </>
      ) : null}
      <div className="qv-slidebar__body" style={{ width }}>
        {slidebar === 'calendar' ? <Agenda /> : null}
        {!slidebar && shownChat ? (
          chatReady ? (
            <div className="qv-slidebar__empty" data-testid="slidebar-chat">
              <p>{t('workspace.noChats')}</p>
            </div>
          ) : (
            <div className="qv-slidebar__skeleton" aria-label={t('workspace.chatLoading')} />
          )
        ) : null}
      </div>
    </aside>
  );
}
