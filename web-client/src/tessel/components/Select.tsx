import * as MenuPrimitive from '@radix-ui/react-dropdown-menu';
import { Check, ChevronDown } from 'lucide-react';
import type { ReactNode } from 'react';
import { layers } from '../themes/layers';

export interface SelectOption {
  value: string;
  label: ReactNode;
  /** Shown before the label, in the menu and on the trigger when chosen. */
  icon?: ReactNode;
}

export interface SelectProps {
  value: string;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
  'aria-label': string;
  /** Shown on the trigger while no option has the value (a picker that only acts, say). */
  placeholder?: ReactNode;
  disabled?: boolean;
  className?: string;
  'data-testid'?: string;
}

/**
 * A choice among a few values: a trigger showing the chosen one and a menu of the others, in
 * the kit's look. Events stay inside it, so a select in a clickable row does not also click the row.
 */
export function Select({ value, options, onChange, placeholder, disabled, className, ...rest }: SelectProps) {
  const chosen = options.find((o) => o.value === value);
  const stop = (e: { stopPropagation(): void }) => e.stopPropagation();
  return (
    <span className="tsl-select-host" onClick={stop} onPointerDown={stop} onKeyDown={stop}>
      <MenuPrimitive.Root>
        <MenuPrimitive.Trigger
          className={['tsl-select', className].filter(Boolean).join(' ')}
          disabled={disabled}
          aria-label={rest['aria-label']}
          data-testid={rest['data-testid']}
        >
          {chosen?.icon ? <span className="tsl-menu__icon">{chosen.icon}</span> : null}
          <span className="tsl-select__label">{chosen ? chosen.label : placeholder}</span>
          <ChevronDown size={14} aria-hidden />
        </MenuPrimitive.Trigger>
        <MenuPrimitive.Portal>
          <MenuPrimitive.Content className="tsl-menu" align="start" sideOffset={4} style={{ zIndex: layers.dialog + 1 }}>
            <MenuPrimitive.RadioGroup value={value} onValueChange={onChange}>
              {options.map((option) => (
                <MenuPrimitive.RadioItem key={option.value} value={option.value} className="tsl-menu__item">
                  {option.icon ? <span className="tsl-menu__icon">{option.icon}</span> : null}
                  <span className="tsl-select__label">{option.label}</span>
                  <MenuPrimitive.ItemIndicator className="tsl-select__check">
                    <Check size={14} aria-hidden />
                  </MenuPrimitive.ItemIndicator>
                </MenuPrimitive.RadioItem>
              ))}
            </MenuPrimitive.RadioGroup>
          </MenuPrimitive.Content>
        </MenuPrimitive.Portal>
      </MenuPrimitive.Root>
    </span>
  );
}
