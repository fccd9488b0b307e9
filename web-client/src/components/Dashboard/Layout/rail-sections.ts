import { Bot, CheckSquare, FileText, Folder, Home, MessageCircle, Video, type LucideIcon } from 'lucide-react';

export type SectionKey = 'overview' | 'tasks' | 'docs' | 'files' | 'meets' | 'askai' | 'chats';

export interface RailSection {
  key: SectionKey;
  /** Translation key; "Home" has none in the catalogues and shows its default. */
  label: string;
  fallback: string;
  icon: LucideIcon;
  accent: readonly [string, string];
}

const GREEN = ['#05D677', '#04995f'] as const;
const CYAN = ['#0fc8ef', '#0894b0'] as const;

export const RAIL_SECTIONS: readonly RailSection[] = [
  { key: 'overview', label: 'sidebar.home', fallback: 'Home', icon: Home, accent: GREEN },
  { key: 'tasks', label: 'sidebar.tasks', fallback: 'Tasks', icon: CheckSquare, accent: ['#FFB400', '#CC9100'] },
  { key: 'docs', label: 'sidebar.docs', fallback: 'Docs', icon: FileText, accent: CYAN },
  { key: 'files', label: 'sidebar.files', fallback: 'Files', icon: Folder, accent: ['#ff4570', '#cc1a45'] },
  { key: 'meets', label: 'sidebar.meets', fallback: 'Meets', icon: Video, accent: CYAN },
  { key: 'askai', label: 'sidebar.askai', fallback: 'Ask AI', icon: Bot, accent: ['#b78cff', '#7c5cdb'] },
  { key: 'chats', label: 'sidebar.chats', fallback: 'Chats', icon: MessageCircle, accent: GREEN },
];

export function sectionOf(key: string | undefined): RailSection | undefined {
  return RAIL_SECTIONS.find((s) => s.key === key);
}

/** The active icon: the assistant while its selection holds, chats on a chat route, else the category, else home. */
export function activeSection(askAi: boolean, path: string, category: string | undefined): SectionKey {
  if (askAi) return 'askai';
  if (path.startsWith('/chats')) return 'chats';
  const known = sectionOf(category);
  return known && known.key !== 'askai' ? known.key : 'overview';
}

/** What the secondary panel shows: the hover preview, then the pending click, then the route. */
export function panelSection(preview: string | undefined, pending: string | undefined, routed: SectionKey): SectionKey {
  return (sectionOf(preview)?.key ?? sectionOf(pending)?.key ?? routed) as SectionKey;
}
