import * as MenuPrimitive from '@radix-ui/react-dropdown-menu';
import { Check, ChevronDown } from 'lucide-react';
import { useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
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
  /**
   * Draws only the trigger until the select is first used: for a select in every row of a long
   * list, where each menu set up ahead (its focus scopes, its document listeners) slows scrolling.
   */
  deferMenu?: boolean;
}

const OPENING_KEYS = new Set(['Enter', ' ', 'ArrowDown']);

/**
 * A choice among a few values: a trigger showing the chosen one and a menu of the others, in
 * the kit's look. Events stay inside it, so a select in a clickable row does not also click the row.
 */
export function Select({ value, options, onChange, placeholder, disabled, className, deferMenu = false, ...rest }: SelectProps) {
  const [used, setUsed] = useState(!deferMenu);
  const chosen = options.find((o) => o.value === value);
  const stop = (e: { stopPropagation(): void }) => e.stopPropagation();
  const face = (
    <>
      {chosen?.icon ? <span className="tsl-menu__icon">{chosen.icon}</span> : null}
      <span className="tsl-select__label">{chosen ? chosen.label : placeholder}</span>
      <ChevronDown size={14} aria-hidden />
    </>
  );
  const triggerProps = {
    className: ['tsl-select', className].filter(Boolean).join(' '),
    disabled,
    'aria-label': rest['aria-label'],
    'data-testid': rest['data-testid'],
  };
  if (!used) {
    // The same gestures that open the menu set it up, opened.
    const onPointerDown = (e: PointerEvent) => {
      stop(e);
      if (e.button !== 0 || e.ctrlKey) return;
      // Like the menu's own trigger: the opened menu takes the focus, not this button.
      e.preventDefault();
      setUsed(true);
    };
    const onKeyDown = (e: KeyboardEvent) => {
      stop(e);
      if (OPENING_KEYS.has(e.key)) {
        e.preventDefault();
        setUsed(true);
      }
    };
    return (
      <span className="tsl-select-host" onClick={stop}>
        <button type="button" {...triggerProps} aria-haspopup="menu" aria-expanded={false} data-state="closed" onPointerDown={onPointerDown} onKeyDown={onKeyDown}>
          {face}
        </button>
      </span>
    );
  }
  return (
    <span className="tsl-select-host" onClick={stop} onPointerDown={stop} onKeyDown={stop}>
      <MenuPrimitive.Root defaultOpen={deferMenu}>
        <MenuPrimitive.Trigger {...triggerProps}>{face}</MenuPrimitive.Trigger>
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
