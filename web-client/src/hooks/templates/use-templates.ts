import { useApolloClient, useMutation, useQuery } from '@apollo/client';
import { useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DEL_TEMPLATE, EDI_TEMPLATE, GET_TEMPLATES, SET_PROJECT, SET_TEMPLATE } from 'src/js/queries';
import type { Project, Template, TemplateKind } from 'src/js/types';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { newSpaceColor } from 'src/hooks/spaces/space-color';
import { useDialog } from 'src/tessel';
import { removeItemFromCache } from 'src/utils/cache-utils/delete-utils';
import { cookieUser } from 'src/utils/helpers/session-cookie';
import { applySpaceStates, getSpaceStates, syncSpaceStates, type WorkflowState } from './space-states';
import { putTemplateFirst } from './template-cache';

export interface TemplateInput {
  name: string;
  type: TemplateKind;
  tasks?: string[];
  docs?: string[];
  lists?: string[];
  spaces?: string[];
}

// The space a space template keeps its workflow in; it never shows among the user's spaces.
export const TEMPLATE_SPACE_TYPE = 'template';

/** Templates of the team: read from the cache, refreshed from the server each time. Toasts only after success. */
export function useTemplates() {
  const client = useApolloClient();
  const { t } = useTranslation();
  const { showToast } = useDialog();
  const { user } = useCurrentUser();
  const meId = user?.id ?? cookieUser()?.id;
  const { data } = useQuery<{ getTemplates: Template[] | null }>(GET_TEMPLATES, {
    fetchPolicy: 'cache-and-network',
    context: { silentError: true },
  });
  const templates = useMemo(() => (data?.getTemplates ?? []).filter((tpl) => !tpl.deletedAt), [data]);
  const [creating, setCreating] = useState(false);
  const [editing, setEditing] = useState(false);
  const [setTemplate] = useMutation<{ setTemplate: Template | null }>(SET_TEMPLATE);
  const [ediTemplate] = useMutation<{ ediTemplate: Template | null }>(EDI_TEMPLATE);
  const [delTemplate] = useMutation(DEL_TEMPLATE);

  const createTemplate = useCallback(
    async (input: TemplateInput): Promise<Template | null> => {
      setCreating(true);
      try {
        const { data: created } = await setTemplate({
          variables: input,
          update: (cache, result) => putTemplateFirst(cache, result.data?.setTemplate),
        });
        if (created?.setTemplate) showToast({ variant: 'success', title: t('workspace.templateCreated') });
        return created?.setTemplate ?? null;
      } catch (error) {
        console.error('Template creation failed:', error);
        return null;
      } finally {
        setCreating(false);
      }
    },
    [setTemplate, showToast, t],
  );

  const editTemplate = useCallback(
    async (id: string, changes: Partial<Omit<TemplateInput, 'type'>>): Promise<Template | null> => {
      setEditing(true);
      try {
        const { data: edited } = await ediTemplate({ variables: { id, ...changes } });
        if (edited?.ediTemplate) showToast({ variant: 'success', title: t('workspace.templateUpdated') });
        return edited?.ediTemplate ?? null;
      } catch (error) {
        console.error('Template update failed:', error);
        return null;
      } finally {
        setEditing(false);
      }
    },
    [ediTemplate, showToast, t],
  );

  const deleteTemplate = useCallback(
    async (id: string): Promise<boolean> => {
      try {
        await delTemplate({ variables: { id }, update: (cache) => removeItemFromCache(cache, id, 'getTemplates', 'Template') });
        showToast({ variant: 'success', title: t('workspace.templateDeleted') });
        return true;
      } catch (error) {
        console.error('Template deletion failed:', error);
        return false;
      }
    },
    [delTemplate, showToast, t],
  );

  const createSpaceTemplate = useCallback(
    async (name: string, states: readonly WorkflowState[]): Promise<Template | null> => {
      const trimmed = name.trim() || t('workspace.untitled');
      setCreating(true);
      try {
        const { data: made } = await client.mutate<{ setProject: Project | null }>({
          mutation: SET_PROJECT,
          variables: { name: trimmed, users: meId ? [meId] : [], color: newSpaceColor(), logo: '', type: TEMPLATE_SPACE_TYPE },
        });
        const spaceId = made?.setProject?.id;
        if (!spaceId) return null;
        await syncSpaceStates(client, spaceId, states);
        return await createTemplate({ name: trimmed, type: 'space', spaces: [spaceId] });
      } catch (error) {
        console.error('Space template creation failed:', error);
        return null;
      } finally {
        setCreating(false);
      }
    },
    [client, createTemplate, meId, t],
  );

  const editSpaceTemplate = useCallback(
    async (id: string, spaceId: string, name: string, states: readonly WorkflowState[]): Promise<Template | null> => {
      try {
        await syncSpaceStates(client, spaceId, states);
        return await editTemplate(id, { name: name.trim() || t('workspace.untitled'), spaces: [spaceId] });
      } catch (error) {
        console.error('Space template update failed:', error);
        return null;
      }
    },
    [client, editTemplate, t],
  );

  return {
    templates,
    createTemplate,
    editTemplate,
    deleteTemplate,
    createSpaceTemplate,
    editSpaceTemplate,
    getSpaceStates: useCallback((spaceId: string) => getSpaceStates(client, spaceId), [client]),
    applySpaceStates: useCallback((spaceId: string, states: readonly WorkflowState[]) => applySpaceStates(client, spaceId, states), [client]),
    creating,
    editing,
  };
}
