import * as MenuPrimitive from '@radix-ui/react-dropdown-menu';
import type { ReactNode } from 'react';
import { layers } from '../themes/layers';

export const Menu = MenuPrimitive.Root;
export const MenuTrigger = MenuPrimitive.Trigger;

export function MenuContent({ children, align = 'start' }: { children: ReactNode; align?: 'start' | 'center' | 'end' }) {
  return (
    <MenuPrimitive.Portal>
      <MenuPrimitive.Content className="tsl-menu" align={align} sideOffset={4} style={{ zIndex: layers.dialog + 1 }}>
        {children}
      </MenuPrimitive.Content>
    </MenuPrimitive.Portal>
  );
}

export interface MenuItemProps {
  children: ReactNode;
  onSelect?: () => void;
  danger?: boolean;
  disabled?: boolean;
  icon?: ReactNode;
}

export function MenuItem({ children, onSelect, danger, disabled, icon }: MenuItemProps) {
  return (
    <MenuPrimitive.Item
      className={['tsl-menu__item', danger ? 'tsl-menu__item--danger' : ''].join(' ').trim()}
      onSelect={onSelect}
      disabled={disabled}
    >
      {icon ? <span className="tsl-menu__icon">{icon}</span> : null}
      {children}
    </MenuPrimitive.Item>
  );
}

export function MenuSeparator() {
  return <MenuPrimitive.Separator className="tsl-menu__separator" />;
}
