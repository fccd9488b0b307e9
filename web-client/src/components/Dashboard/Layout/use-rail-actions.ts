import { useCallback } from 'react';
import { useNavigate } from 'react-router';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { useFeatureUnavailable } from 'src/hooks/use-feature-unavailable';

/** Where each rail section leads. */
export function useRailActions() {
  const announceUnavailable = useFeatureUnavailable();
  const navigate = useNavigate();
  const { project } = useParams();
  const { spaces } = useSpaceData();
  const space = project ?? 'overview';

  const openSection = useCallback(
    (section: string) => {
      if (section === 'overview') navigate(`/${space}`);
      else navigate(`/${space}/${section}`);
    },
    [navigate, space],
  );

  const openChats = useCallback(() => {
    const latest = [...spaces]
      .filter((s) => s.lastMessage)
      .sort((a, b) => String(b.lastMessage).localeCompare(String(a.lastMessage)))[0];
    navigate(latest ? `/chats/${latest.id}?type=all` : '/chats?type=all');
  }, [navigate, spaces]);

  // Assistant conversations have no view in this build yet: say so instead of creating a
  // conversation nobody can open.
  const openAssistant = useCallback(() => announceUnavailable('assistant'), [announceUnavailable]);

  return { openSection, openChats, openAssistant };
}
