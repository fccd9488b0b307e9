import { useApolloClient } from '@apollo/client';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useTemplateDialogStore } from 'src/components/stores/template-dialog-state';
import { GET_TASKS, SET_TEMPLATE } from 'src/js/queries';
import type { Task, Template } from 'src/js/types';
import { useDialog } from 'src/tessel';
import { getSpaceStates } from './space-states';
import { putTemplateFirst } from './template-cache';

export type SaveAsTemplateInput =
  | { type: 'space'; name: string; spaceId: string }
  | { type: 'list'; name: string; listId: string; project: string }
  | { type: 'task'; name: string; task: Partial<Task> };

let rowCounter = 0;
const rowKey = () => `row-${Date.now()}-${(rowCounter += 1)}`;

/** Opens the dialog that turns a space's workflow, a list or a task into a template. */
export function useSaveAsTemplate() {
  const client = useApolloClient();
  const { t } = useTranslation();
  const { showToast } = useDialog();
  const saveAsTemplate = useCallback(
    async (input: SaveAsTemplateInput): Promise<void> => {
      try {
        if (input.type === 'space') {
          const states = await getSpaceStates(client, input.spaceId);
          useTemplateDialogStore.getState().openSpace({
            name: input.name,
            states: states.map((s) => ({ key: rowKey(), name: s.name, icon: s.icon })),
          });
          return;
        }
        if (input.type === 'list') {
          const { data } = await client.query<{ getTasksNew: Task[] | null }>({
            query: GET_TASKS,
            variables: { project: input.project },
            fetchPolicy: 'network-only',
          });
          const tasks = (data?.getTasksNew ?? []).filter((task) => task.sprint?.id === input.listId);
          useTemplateDialogStore.getState().openList({
            name: input.name,
            rows: tasks.map((task) => ({
              key: rowKey(),
              name: task.name ?? '',
              source: task as unknown as Record<string, unknown>,
              confirmed: false,
            })),
          });
          return;
        }
        // The task dialog in template mode, prefilled with everything but the task's identity; the
        // template holding that one task is made once the template task exists.
        const { id: _id, idCode: _code, ...fields } = input.task as Partial<Task> & { idCode?: unknown };
        void _id;
        void _code;
        const onCreated = (created: { id: string; name: string }) => {
          const name = created.name.trim() || input.name.trim() || t('workspace.untitled');
          void client
            .mutate<{ setTemplate: Template | null }>({
              mutation: SET_TEMPLATE,
              variables: { name, type: 'task', tasks: [created.id] },
              update: (cache, result) => putTemplateFirst(cache, result.data?.setTemplate),
            })
            .then(({ data }) => {
              if (data?.setTemplate) showToast({ variant: 'success', title: t('workspace.templateCreated') });
            })
            .catch((error: unknown) => console.error('Task template creation failed:', error));
        };
        useDashboardStore.getState().setModal('task', { ...fields, isTemplate: true, onCreated });
      } catch (error) {
        console.error('Save as template failed:', error);
      }
    },
    [client, showToast, t],
  );
  return { saveAsTemplate };
}
