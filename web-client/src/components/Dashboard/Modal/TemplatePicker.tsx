import { LayoutTemplate } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { getTemplateKind } from 'src/hooks/templates/template-kind';
import { useTemplates } from 'src/hooks/templates/use-templates';
import type { Template, TemplateKind } from 'src/js/types';
import { Button, Icon, Menu, MenuContent, MenuItem, MenuTrigger } from 'src/tessel';

/** The templates of one kind, to start something from. */
export function TemplatePicker({ kind, onPick }: { kind: TemplateKind; onPick: (template: Template) => void }) {
  const { t } = useTranslation();
  const { templates } = useTemplates();
  const ofKind = templates.filter((tpl) => getTemplateKind(tpl) === kind);
  return (
    <Menu>
      <MenuTrigger asChild>
        <Button variant="secondary" size="small" data-testid={`template-picker-${kind}`}>
          <Icon icon={LayoutTemplate} size={14} />
          {t('workspace.loadTemplate')}
        </Button>
      </MenuTrigger>
      <MenuContent>
        {ofKind.length === 0 ? (
          <MenuItem disabled>{t('workspace.noTemplates')}</MenuItem>
        ) : (
          ofKind.map((tpl) => (
            <MenuItem key={tpl.id} onSelect={() => onPick(tpl)}>
              {tpl.name?.trim() || t('workspace.untitled')}
            </MenuItem>
          ))
        )}
      </MenuContent>
    </Menu>
  );
}
