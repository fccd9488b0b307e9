// The interface kit: everything views need from it comes through here.
export { ThemeProvider } from './providers/ThemeProvider';
export { useDialog, type DialogService } from './providers/dialog-context';
export { dispatchToast } from './providers/toast-events';
export type { DialogParams, ButtonVariant } from './providers/dialog-types';
export type { ToastParams, ToastVariant } from './providers/toast-types';
export { Button, type ButtonProps } from './components/Button';
export { Input } from './components/Input';
export { Avatar, initialsOf } from './components/Avatar';
export { Icon } from './components/Icon';
export { QvMark } from './components/QvMark';
export { Tooltip, TooltipProvider, TOOLTIP_DELAY_MS } from './components/Tooltip';
export { Menu, MenuTrigger, MenuContent, MenuItem, MenuSeparator } from './components/Menu';
export { Select, type SelectOption, type SelectProps } from './components/Select';
export { Checkbox, type CheckboxProps } from './components/Checkbox';
export { PlainButton } from './components/PlainButton';
export { layers } from './themes/layers';
export { color, cssVariable, colorTokens, applyTheme, type ColorToken, type ThemeName } from './themes/colors';
