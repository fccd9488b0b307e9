import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { layers } from '../../themes/layers';
import type { DialogParams } from '../../providers/dialog-types';
import { Button } from '../Button';
import { Input } from '../Input';

export interface SharedDialogProps {
  params: DialogParams | null;
  open: boolean;
  onClose: () => void;
}

/** Enter while an input method is still composing text only picks a candidate. */
export function isComposing(event: KeyboardEvent<HTMLInputElement>): boolean {
  return event.nativeEvent.isComposing || event.keyCode === 229;
}

/**
 * The one dialog for quick questions. Opening another replaces it; the caller keys it so that a
 * replacement starts with fresh inputs.
 */
export function SharedDialog({ params, open, onClose }: SharedDialogProps) {
  const [primaryValue, setPrimaryValue] = useState(params?.initialValue ?? '');
  const [secondaryValue, setSecondaryValue] = useState('');

  if (!params) return null;
  const creation = params.variant === 'creation';
  const theme = params.theme ?? 'light';

  const close = () => {
    setPrimaryValue('');
    setSecondaryValue('');
    onClose();
  };
  const confirm = () => {
    params.primaryButton.onClick?.(primaryValue, secondaryValue);
    close();
  };
  const dismiss = () => {
    params.secondaryButton?.onClick?.();
    close();
  };
  const onInputKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || isComposing(event)) return;
    event.preventDefault();
    confirm();
  };

  return (
    <DialogPrimitive.Root open={open} onOpenChange={(next) => (next ? undefined : close())}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="tsl-dialog-overlay" style={{ zIndex: layers.dialog }} />
        <DialogPrimitive.Content
          className={`tsl-dialog tsl-dialog--${theme}`}
          data-theme={theme === 'none' ? undefined : theme}
          style={{ zIndex: layers.dialog }}
          aria-describedby={undefined}
        >
          <div className="tsl-dialog__header">
            {creation && params.imageHeader ? <span className="tsl-dialog__badge">{params.imageHeader}</span> : null}
            <DialogPrimitive.Title className="tsl-dialog__title">{params.title}</DialogPrimitive.Title>
            {creation ? (
              <DialogPrimitive.Close className="tsl-dialog__close" aria-label="Close">
                <X size={16} aria-hidden="true" />
              </DialogPrimitive.Close>
            ) : null}
          </div>
          {params.body ? <div className="tsl-dialog__body">{params.body}</div> : null}
          {params.image ? <div className="tsl-dialog__image">{params.image}</div> : null}
          {creation ? (
            <div className="tsl-dialog__inputs">
              <Input
                autoFocus
                value={primaryValue}
                placeholder={params.description ?? 'Enter something...'}
                onChange={(e) => setPrimaryValue(e.target.value)}
                onKeyDown={onInputKeyDown}
              />
              {params.secondaryInput !== undefined ? (
                <Input
                  value={secondaryValue}
                  placeholder={params.secondaryInput}
                  onChange={(e) => setSecondaryValue(e.target.value)}
                  onKeyDown={onInputKeyDown}
                />
              ) : null}
            </div>
          ) : null}
          <div className="tsl-dialog__buttons">
            {params.secondaryButton ? (
              <Button variant={params.secondaryButton.variant ?? 'secondary'} onClick={dismiss}>
                {params.secondaryButton.text}
              </Button>
            ) : null}
            <Button variant={params.primaryButton.variant ?? 'primary'} onClick={confirm}>
              {params.primaryButton.text}
            </Button>
          </div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
