import { ImagePlus, Plus, Trash2, X } from 'lucide-react';
import { useMemo, useState, type DragEvent, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useSpaceCreate } from 'src/hooks/spaces/use-space-create';
import { useSpaceDelete } from 'src/hooks/spaces/use-space-delete';
import { useSpaceUpdate } from 'src/hooks/spaces/use-space-update';
import { getSpaceStates, type WorkflowState } from 'src/hooks/templates/space-states';
import { useTemplates } from 'src/hooks/templates/use-templates';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { useUsers } from 'src/hooks/users/use-users';
import { useApolloClient } from '@apollo/client';
import type { Project, Template, User } from 'src/js/types';
import { Avatar, Button, Icon, Input, Menu, MenuContent, MenuItem, MenuTrigger, PlainButton } from 'src/tessel';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import { config } from 'src/utils/startup/config';
import { ACCEPTED_IMAGE_TYPES } from './crop-image';
import { ImageCropper } from './ImageCropper';
import { ModalFrame } from './ModalFrame';
import { TemplatePicker } from './TemplatePicker';

function nameOf(user: Partial<User>): string {
  return [user.firstname, user.lastname].filter(Boolean).join(' ') || user.email || '?';
}

/** A new space, or the settings of an existing one (payload `{ space }`). */
export default function SpaceDialog() {
  const { t } = useTranslation();
  const client = useApolloClient();
  const navigate = useNavigate();
  const modal = useDashboardStore((s) => s.modal);
  const setModal = useDashboardStore((s) => s.setModal);
  const editing = (modal?.file as { space?: Project } | undefined)?.space;
  const { user } = useCurrentUser();
  const meId = user?.id ?? cookieUser()?.id ?? '';
  // Refreshed on opening: a member who joined the team since the page loaded must be offered too.
  const { users } = useUsers({ fetchPolicy: 'cache-and-network' });
  const { createSpace, creating } = useSpaceCreate();
  const { updateSpace, updating } = useSpaceUpdate();
  const { handleDelete } = useSpaceDelete();
  const { applySpaceStates } = useTemplates();

  const [name, setName] = useState(editing?.name ?? '');
  const [nameError, setNameError] = useState(false);
  const [logo, setLogo] = useState<string>(editing?.logo ?? '');
  const [cropping, setCropping] = useState<File | null>(null);
  const [members, setMembers] = useState<string[]>(() =>
    editing ? (editing.users ?? []).map((u) => u.id) : meId ? [meId] : [],
  );
  const [workflow, setWorkflow] = useState<WorkflowState[] | null>(null);
  const usersById = useMemo(() => new Map(users.map((u) => [u.id, u])), [users]);
  const addable = users.filter((u) => !members.includes(u.id) && u.isAuth !== false && u.id !== config.assistant.id);
  const close = () => setModal(undefined);

  const pickFile = (file: File | undefined | null) => {
    if (file && ACCEPTED_IMAGE_TYPES.includes(file.type)) setCropping(file);
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    pickFile(event.dataTransfer.files?.[0]);
  };
  const pickTemplate = async (template: Template) => {
    if (!name.trim()) setName(template.name ?? '');
    const spaceId = template.spaces?.[0]?.id;
    if (spaceId) setWorkflow(await getSpaceStates(client, spaceId).catch(() => null));
  };

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!name.trim()) {
      setNameError(true);
      return;
    }
    if (editing) {
      const saved = await updateSpace({ id: editing.id, name, users: members, logo });
      if (!saved) return;
      navigate(`/${editing.id}`);
      close();
      return;
    }
    const created = await createSpace({ name, users: members, logo });
    if (!created) return;
    if (workflow) await applySpaceStates(created.id, workflow).catch((e: unknown) => console.error('Workflow not applied:', e));
    close();
    navigate(`/${created.id}`);
  };

  if (cropping) {
    return (
      <ModalFrame title={t('workspace.crop')} onClose={() => setCropping(null)}>
        <ImageCropper
          file={cropping}
          onCancel={() => setCropping(null)}
          onDone={(data) => {
            setLogo(data);
            setCropping(null);
          }}
        />
      </ModalFrame>
    );
  }

  return (
    <ModalFrame
      title={editing ? t('workspace.spaceSettings') : t('workspace.newSpace')}
      subtitle={editing ? undefined : t('workspace.spaceSubtitle')}
      onClose={close}
      testId="space-dialog"
      footer={
        <>
          {editing ? (
            <Button variant="danger" onClick={() => handleDelete(editing)} style={{ marginRight: 'auto' }}>
              {t('workspace.leaveSpace')}
            </Button>
          ) : null}
          <Button variant="secondary" onClick={close}>
            {t('workspace.cancel')}
          </Button>
          <Button onClick={() => void submit()} disabled={creating || updating}>
            {editing ? t('workspace.saveChanges') : t('workspace.createSpace')}
          </Button>
        </>
      }
    >
      <form className="qv-form" onSubmit={(e) => void submit(e)}>
        {editing ? null : <TemplatePicker kind="space" onPick={(tpl) => void pickTemplate(tpl)} />}
        {workflow ? (
          <p className="qv-form__hint" data-testid="template-workflow">
            {workflow.map((s) => s.name).join(' · ')}
          </p>
        ) : null}
        <div className="qv-form__image" onDragOver={(e) => e.preventDefault()} onDrop={onDrop}>
          {logo ? (
            <>
              <img src={logo} alt="" width={56} height={56} className="qv-form__logo" />
              <Button variant="ghost" size="small" onClick={() => setLogo('')}>
                <Icon icon={Trash2} size={14} />
                {t('workspace.removeImage')}
              </Button>
            </>
          ) : (
            <label className="tsl-button tsl-button--secondary tsl-button--small">
              <Icon icon={ImagePlus} size={14} />
              {t('workspace.addImage')}
              <input
                type="file"
                accept="image/png,image/jpeg"
                hidden
                onChange={(e) => {
                  pickFile(e.target.files?.[0]);
                  e.target.value = '';
                }}
              />
            </label>
          )}
        </div>
        <label className="qv-form__label" htmlFor="space-name">
          {t('workspace.spaceName')}
        </label>
        <Input
          id="space-name"
          autoFocus
          value={name}
          placeholder={t('workspace.spaceNameHint')}
          onChange={(e) => {
            setName(e.target.value);
            if (nameError) setNameError(false);
          }}
        />
        {nameError ? (
          <p className="qv-form__error" role="alert">
            {t('workspace.spaceNameEmpty')}
          </p>
        ) : null}
        <p className="qv-form__label">{t('workspace.members')}</p>
        <div className="qv-chips" data-testid="space-members">
          {members.map((id) => {
            const member = usersById.get(id) ?? { id };
            return (
              <span key={id} className="qv-chip">
                <Avatar src={member.profileImg} name={nameOf(member)} size={18} />
                <span>{nameOf(member)}</span>
                <PlainButton
                  type="button"
                  className="qv-chip__remove"
                  aria-label={t('workspace.removeMember', { name: nameOf(member) })}
                  onClick={() => setMembers(members.filter((m) => m !== id))}
                >
                  <X size={12} />
                </PlainButton>
              </span>
            );
          })}
          <Menu>
            <MenuTrigger asChild>
              <Button variant="ghost" size="small">
                <Icon icon={Plus} size={14} />
                {t('workspace.addMember')}
              </Button>
            </MenuTrigger>
            <MenuContent>
              {addable.length === 0 ? (
                <MenuItem disabled>{t('workspace.noMoreUsers')}</MenuItem>
              ) : (
                addable.map((u) => (
                  <MenuItem key={u.id} onSelect={() => setMembers([...members, u.id])}>
                    {nameOf(u)}
                  </MenuItem>
                ))
              )}
            </MenuContent>
          </Menu>
        </div>
        <PlainButton type="submit" hidden />
      </form>
    </ModalFrame>
  );
}
