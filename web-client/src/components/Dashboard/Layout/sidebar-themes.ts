// Palettes of the rail and the secondary panel, chosen by the user's theme id.

export interface SidebarPalette {
  main: string;
  gradient: readonly [string, string];
  hover: string;
  active: string;
  secondary: string;
  secondaryHover: string;
}

export interface SidebarTheme {
  id: string;
  name: string;
  light: SidebarPalette;
  dark: SidebarPalette;
}

function palette(main: string, from: string, to: string, hover: string, active: string, secondary: string, secondaryHover: string): SidebarPalette {
  return { main, gradient: [from, to], hover, active, secondary, secondaryHover };
}

export const SIDEBAR_THEMES: readonly SidebarTheme[] = [
  {
    id: 'default',
    name: 'Stone Grey',
    light: palette('#f2f3f5', '#f4f5f7', '#eceef1', '#e6e9ec', '#dde2e6', '#f7f8f9', '#eef1f3'),
    dark: palette('#1c1f22', '#202326', '#181a1d', '#2a2e32', '#33383d', '#24272b', '#2c3035'),
  },
  {
    id: 'indigo',
    name: 'Midnight Indigo',
    light: palette('#e9eaf7', '#eceefa', '#e2e4f3', '#dcdff2', '#cfd3ee', '#f1f2fb', '#e5e7f6'),
    dark: palette('#1b1d3a', '#20234a', '#171931', '#272a52', '#30346a', '#222548', '#2a2d56'),
  },
  {
    id: 'emerald',
    name: 'Deep Emerald',
    light: palette('#e6f3ee', '#e9f6f1', '#dfeee8', '#d6ebe2', '#c8e4d8', '#eff8f4', '#e2f1ea'),
    dark: palette('#12261f', '#153027', '#0f1f19', '#1c3a2f', '#24483a', '#183028', '#1f3a30'),
  },
  {
    id: 'plum',
    name: 'Royal Plum',
    light: palette('#f1e8f4', '#f4ebf7', '#ebe1ef', '#e7dbec', '#dccde3', '#f7f1f9', '#ede3f1'),
    dark: palette('#2a1a31', '#321f3a', '#22152a', '#3a2544', '#472d53', '#301e38', '#392442'),
  },
  {
    id: 'ocean',
    name: 'Slate Ocean',
    light: palette('#e7eef4', '#eaf1f7', '#e0e8ef', '#d9e3ec', '#ccd9e5', '#f0f5f9', '#e3ebf2'),
    dark: palette('#18232d', '#1c2a36', '#141d25', '#233341', '#2b3e4f', '#1e2b37', '#253442'),
  },
  {
    id: 'crimson',
    name: 'Dark Crimson',
    light: palette('#f5e7e9', '#f8eaec', '#efdfe2', '#ecd8dc', '#e4c9ce', '#f9f1f2', '#f0e2e5'),
    dark: palette('#2d1518', '#36191d', '#241113', '#412024', '#4f272c', '#331a1d', '#3d1f23'),
  },
  {
    id: 'teal',
    name: 'Charcoal Teal',
    light: palette('#e5f1f1', '#e8f4f4', '#deeced', '#d5e8e9', '#c6e0e1', '#eef7f7', '#e0eff0'),
    dark: palette('#152426', '#192c2e', '#111d1f', '#20373a', '#284447', '#1b2e30', '#22383b'),
  },
  {
    id: 'rose',
    name: 'Rose Blush',
    light: palette('#fbecef', '#fdeff2', '#f6e4e8', '#f5dfe4', '#efd1d8', '#fdf4f6', '#f7e6ea'),
    dark: palette('#2f1d22', '#382229', '#26171b', '#44292f', '#52313a', '#352127', '#3f272e'),
  },
];

/** Style variables of the frame for a theme id (unknown ids read as the default theme). */
export function sidebarThemeVariables(themeId: string | null | undefined, dark: boolean): Record<string, string> {
  const theme = SIDEBAR_THEMES.find((t) => t.id === (themeId || 'default')) ?? SIDEBAR_THEMES[0];
  const p = dark ? theme.dark : theme.light;
  return {
    '--qv-sidebar': p.main,
    '--qv-sidebar-gradient-from': p.gradient[0],
    '--qv-sidebar-gradient-to': p.gradient[1],
    '--qv-sidebar-hover': p.hover,
    '--qv-sidebar-active': p.active,
    '--qv-sidebar-secondary': p.secondary,
    '--qv-sidebar-secondary-hover': p.secondaryHover,
  };
}
