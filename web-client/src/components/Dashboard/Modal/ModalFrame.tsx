import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { layers } from 'src/tessel';

export interface ModalFrameProps {
  title: string;
  subtitle?: string;
  onClose: () => void;
  children: ReactNode;
  footer?: ReactNode;
  testId?: string;
  wide?: boolean;
  /** Steps aside (unmounting only the frame) while a dialog opened from it is in front. */
  hidden?: boolean;
}

/** The frame of the dashboard's own dialogs. */
export function ModalFrame({ title, subtitle, onClose, children, footer, testId, wide, hidden }: ModalFrameProps) {
  const { t } = useTranslation();
  return (
    <DialogPrimitive.Root open={!hidden} onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="tsl-dialog-overlay" style={{ zIndex: layers.dialog }} />
        <DialogPrimitive.Content
          className={`tsl-dialog tsl-dialog--light qv-modal${wide ? ' qv-modal--wide' : ''}`}
          style={{ zIndex: layers.dialog }}
          aria-describedby={undefined}
          data-testid={testId}
        >
          <div className="tsl-dialog__header">
            <DialogPrimitive.Title className="tsl-dialog__title">{title}</DialogPrimitive.Title>
            <DialogPrimitive.Close className="tsl-dialog__close" aria-label={t('dialog.close')}>
              <X size={16} aria-hidden="true" />
            </DialogPrimitive.Close>
          </div>
          {subtitle ? <p className="qv-modal__subtitle">{subtitle}</p> : null}
          <div className="qv-modal__body">{children}</div>
          {footer ? <div className="tsl-dialog__buttons">{footer}</div> : null}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
