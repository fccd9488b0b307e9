import { Check } from 'lucide-react';

export interface CheckboxProps {
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
  'aria-label'?: string;
  disabled?: boolean;
  className?: string;
  'data-testid'?: string;
}

/** An on/off box in the kit's look; its clicks stay inside it, so it can sit in a clickable row. */
export function Checkbox({ checked, onCheckedChange, disabled, className, ...rest }: CheckboxProps) {
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={checked}
      aria-label={rest['aria-label']}
      data-testid={rest['data-testid']}
      data-state={checked ? 'checked' : 'unchecked'}
      disabled={disabled}
      className={['tsl-checkbox', className].filter(Boolean).join(' ')}
      onPointerDown={(e) => e.stopPropagation()}
      onClick={(e) => {
        e.stopPropagation();
        onCheckedChange(!checked);
      }}
    >
      {checked ? <Check size={12} aria-hidden /> : null}
    </button>
  );
}
