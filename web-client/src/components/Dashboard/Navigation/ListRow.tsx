import { List, MoreHorizontal } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { NavLink } from 'react-router';
import { useEditText } from 'src/hooks/use-edit-text';
import { useTagDelete } from 'src/hooks/tags/use-tag-delete';
import { useTagUpdate } from 'src/hooks/tags/use-tag-update';
import { useSaveAsTemplate } from 'src/hooks/templates/use-save-as-template';
import type { Tag } from 'src/js/types';
import { Icon, Menu, MenuContent, MenuItem, MenuTrigger, PlainButton } from 'src/tessel';

/** A list of a space in the sidebar: opens its tasks, renames in place, saves as a template. */
export function ListRow({ list, spaceId }: { list: Tag; spaceId: string }) {
  const { t } = useTranslation();
  const { ediTag } = useTagUpdate();
  const { handleDeleteTag } = useTagDelete();
  const { saveAsTemplate } = useSaveAsTemplate();
  const nameId = `list-name-${list.id}`;
  const { editing, startEditing } = useEditText(nameId, (text) => {
    const name = text.trim();
    // A blank or unchanged name leaves the list as it was; the element shows the stored name again.
    const element = document.getElementById(nameId);
    if (!name || name === list.name) {
      if (element) element.textContent = list.name ?? '';
      return;
    }
    void ediTag(list.id, { name }).then((saved) => {
      if (!saved && element) element.textContent = list.name ?? '';
    });
  });
  return (
    <div className="qv-tree__row qv-tree__row--child" data-testid="sidebar-list">
      <NavLink
        className="qv-tree__link"
        to={`/${spaceId}/tasks/${list.id}`}
        onClick={(event) => {
          if (editing) event.preventDefault();
        }}
      >
        <Icon icon={List} size={14} />
        <span id={nameId} className="qv-tree__name" suppressContentEditableWarning>
          {list.name}
        </span>
      </NavLink>
      <Menu>
        <MenuTrigger asChild>
          <PlainButton type="button" className="qv-tree__menu-button" aria-label={`${t('workspace.listMenu')} ${list.name ?? ''}`}>
            <Icon icon={MoreHorizontal} size={14} />
          </PlainButton>
        </MenuTrigger>
        <MenuContent>
          <MenuItem onSelect={() => setTimeout(startEditing, 0)}>{t('workspace.edit')}</MenuItem>
          <MenuItem onSelect={() => void saveAsTemplate({ type: 'list', name: list.name ?? '', listId: list.id, project: spaceId })}>
            {t('workspace.saveAsTemplate')}
          </MenuItem>
          <MenuItem danger onSelect={() => handleDeleteTag(list, true)}>
            {t('workspace.delete')}
          </MenuItem>
        </MenuContent>
      </Menu>
    </div>
  );
}
