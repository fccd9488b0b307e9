import { Plus } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useParams } from 'src/hooks/use-params-wrapper';
import { useTagCreate } from 'src/hooks/tags/use-tag-create';
import { Button, Icon, Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger } from 'src/tessel';
import { useRailActions } from './use-rail-actions';

/** Creating anything from the panel: the section's own entries first, then the general ones. */
export function CreateButton() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { project, category } = useParams();
  const setModal = useDashboardStore((s) => s.setModal);
  const { handleNewTag } = useTagCreate(project);
  const { openAssistant } = useRailActions();
  const sectionEntries =
    category === 'tasks' && project ? (
      <>
        <MenuItem onSelect={() => handleNewTag(true, (id) => navigate(`/${project}/tasks/${id}`))}>{t('workspace.createList')}</MenuItem>
        <MenuItem onSelect={() => handleNewTag(false)}>{t('workspace.createTag')}</MenuItem>
        <MenuSeparator />
      </>
    ) : null;
  return (
    <Menu>
      <MenuTrigger asChild>
        <Button size="small" className="qv-panel__create" data-testid="create-button">
          <Icon icon={Plus} size={14} />
          {t('workspace.create')}
        </Button>
      </MenuTrigger>
      <MenuContent>
        {sectionEntries}
        <MenuItem onSelect={() => setModal('project')}>{t('workspace.newSpaceMenu')}</MenuItem>
        <MenuItem onSelect={() => setModal('task')}>{t('workspace.newTask')}</MenuItem>
        <MenuItem onSelect={() => setModal('event')}>{t('workspace.newEvent')}</MenuItem>
        <MenuItem onSelect={() => setModal('privat')}>{t('workspace.newMessage')}</MenuItem>
        <MenuItem onSelect={openAssistant}>{t('workspace.newConversationAi')}</MenuItem>
      </MenuContent>
    </Menu>
  );
}
