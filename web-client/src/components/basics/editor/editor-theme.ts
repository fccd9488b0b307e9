import type { Theme } from '@blocknote/mantine';

// Editor colours are the web client's theme variables, so light and dark follow `data-theme`
// without a second palette.

const HIGHLIGHTS = {
  blue: '#3367D1',
  green: '#55DD99',
  red: '#FF5C5C',
  yellow: '#FECD1A',
  purple: '#c26edc',
  orange: '#d9730d',
  gray: '#d5e1e4',
  pink: '#ad1a72',
  brown: '#64473a',
} as const;

export const HIGHLIGHT_PALETTE = Object.fromEntries(
  Object.entries(HIGHLIGHTS).map(([name, text]) => [name, { text, background: `${text}F2` }]),
) as Record<keyof typeof HIGHLIGHTS, { text: string; background: string }>;

const v = (name: string) => `var(--qv-${name})`;

export const editorTheme: Theme = {
  colors: {
    editor: { text: v('primaryText'), background: 'transparent' },
    menu: { text: v('primaryText'), background: v('surface-1') },
    tooltip: { text: v('primaryText'), background: v('surface-3') },
    hovered: { text: v('primaryText'), background: v('secondary-hover') },
    selected: { text: v('white'), background: v('accent') },
    disabled: { text: v('quaternaryText'), background: v('secondary') },
    shadow: v('borderDefault'),
    border: v('borderDefault'),
    sideMenu: v('iconSecondary'),
    highlights: HIGHLIGHT_PALETTE,
  },
  borderRadius: 8,
  fontFamily: 'Inter, var(--qv-font)',
};
