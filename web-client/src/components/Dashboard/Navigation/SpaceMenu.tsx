import { MoreHorizontal } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useSpaceDelete } from 'src/hooks/spaces/use-space-delete';
import { useSaveAsTemplate } from 'src/hooks/templates/use-save-as-template';
import type { Project } from 'src/js/types';
import { Icon, Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger, PlainButton } from 'src/tessel';

export interface SpaceMenuProps {
  space: Project;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** The menu of a sidebar space: also opened by a right click on its row. */
export function SpaceMenu({ space, open, onOpenChange }: SpaceMenuProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { category } = useParams();
  const { handleDelete } = useSpaceDelete();
  const { saveAsTemplate } = useSaveAsTemplate();
  const setModal = useDashboardStore((s) => s.setModal);
  const setChat = useDashboardStore((s) => s.setChat);
  const suffix = category && category !== 'profile' ? `/${category}` : '';
  return (
    <Menu open={open} onOpenChange={onOpenChange}>
      <MenuTrigger asChild>
        <PlainButton type="button" className="qv-tree__menu-button" aria-label={`${t('workspace.spaceMenu')} ${space.name ?? ''}`}>
          <Icon icon={MoreHorizontal} size={14} />
        </PlainButton>
      </MenuTrigger>
      <MenuContent>
        <MenuItem onSelect={() => navigate(`/${space.id}${suffix}`)}>{t('workspace.open')}</MenuItem>
        <MenuItem onSelect={() => setChat(space.id)}>{`${t('workspace.open')} ${t('workspace.chat')}`}</MenuItem>
        <MenuItem onSelect={() => setModal('project', { space })}>{`${t('workspace.edit')} ${t('workspace.space')}`}</MenuItem>
        <MenuItem onSelect={() => setModal('inviteUser', { project: space.id })}>{`${t('workspace.invite')} ${t('workspace.users')}`}</MenuItem>
        <MenuItem onSelect={() => void saveAsTemplate({ type: 'space', name: space.name ?? '', spaceId: space.id })}>
          {t('workspace.saveAsTemplate')}
        </MenuItem>
        <MenuSeparator />
        <MenuItem danger onSelect={() => handleDelete(space)}>
          {t('workspace.leaveSpaceMenu')}
        </MenuItem>
      </MenuContent>
    </Menu>
  );
}
