import { expect, test } from '@playwright/test';
import { createSpace, gql, signUp, type Person } from '../support/dashboard';

interface ListedTask {
  name: string;
  sprint: { id: string } | null;
}

const tasksOf = async (person: Person, project: string) =>
  (
    await gql<{ getTasksNew: ListedTask[] }>(person, 'query($p: ID) { getTasksNew(project: $p) { name sprint { id } } }', {
      p: project,
    })
  ).getTasksNew;

test('a tag, a list with a drafted task, and a list template whose "Add" task lands in the list made from it', async ({ browser }) => {
  test.setTimeout(120_000);
  const ann = await signUp(browser, 'Ann Lee');
  const { page } = ann;
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alpha = await createSpace(page, 'Alpha');
  await page.getByRole('button', { name: 'Tasks', exact: true }).click();
  await expect(page).toHaveURL(new RegExp(`/${alpha}/tasks$`));

  // A tag from the create button: offered at once to a new task of the space.
  await page.getByTestId('create-button').click();
  await page.getByRole('menuitem', { name: 'Create Tag' }).click();
  await page.getByPlaceholder('Type a name').fill('Urgent');
  await page.getByRole('button', { name: 'Create', exact: true }).click();
  await page.getByTestId('create-button').click();
  await page.getByRole('menuitem', { name: 'New Task' }).click();
  const taskDialog = page.getByTestId('task-dialog');
  await expect(taskDialog.getByRole('button', { name: 'Urgent', exact: true })).toBeVisible();
  await taskDialog.getByTestId('task-dialog-close').click();
  await expect(taskDialog).toBeHidden();
  const tags = await gql<{ getTags: { name: string; isSprint: boolean }[] }>(ann, 'query($p: ID) { getTags(project: $p) { name isSprint } }', {
    p: alpha,
  });
  expect(tags.getTags).toEqual([{ name: 'Urgent', isSprint: false }]);

  // A list from the create button, with one drafted task.
  await page.getByTestId('create-button').click();
  await page.getByRole('menuitem', { name: 'Create List' }).click();
  const listDialog = page.getByTestId('list-dialog');
  await listDialog.getByLabel('Type a name').fill('Sprint 1');
  await listDialog.getByRole('button', { name: 'Add task' }).click();
  await listDialog.getByLabel('Task name').fill('Write brief');
  await listDialog.getByRole('button', { name: 'Create', exact: true }).click();
  await expect(listDialog).toBeHidden();
  const sprintRow = page.getByTestId('sidebar-list').filter({ hasText: 'Sprint 1' });
  await expect(sprintRow).toBeVisible();
  await expect(page).toHaveURL(/\/tasks\/[0-9a-f]{24}$/);
  const sprint = new URL(page.url()).pathname.split('/').pop()!;
  await expect.poll(async () => (await tasksOf(ann, alpha)).filter((t) => t.sprint?.id === sprint).map((t) => t.name)).toEqual(['Write brief']);

  // The list saved as a template: its task waits for confirmation; "Add" makes a template task
  // in the task dialog and brings it back as a row.
  await sprintRow.hover();
  await sprintRow.getByRole('button', { name: 'List menu Sprint 1' }).click();
  await page.getByRole('menuitem', { name: 'Save as template' }).click();
  const templateDialog = page.getByTestId('list-template-dialog');
  const rows = templateDialog.getByTestId('template-task-row');
  await expect(rows).toHaveCount(1);
  await rows.first().getByRole('button', { name: 'Confirm' }).click();
  await expect(rows.first().getByRole('button', { name: 'Confirm' })).toHaveCount(0);
  await templateDialog.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(taskDialog).toBeVisible();
  await expect(templateDialog).toBeHidden();
  await taskDialog.getByTestId('task-name').fill('Review notes');
  await taskDialog.getByTestId('task-create').click();
  await expect(taskDialog).toBeHidden();
  await expect(rows).toHaveCount(2);
  await expect(rows.nth(1).getByLabel('Task name')).toHaveValue('Review notes');
  await templateDialog.getByLabel('Template name').fill('Sprint kit');
  await templateDialog.getByRole('button', { name: 'Create template' }).click();
  await expect(templateDialog).toBeHidden();
  await expect(page.getByText('Template created', { exact: true })).toBeVisible();

  // A new list from the template holds both tasks; the template's own tasks stay out of the space.
  await page.getByTestId('create-button').click();
  await page.getByRole('menuitem', { name: 'Create List' }).click();
  await listDialog.getByTestId('template-picker-list').click();
  await page.getByRole('menuitem', { name: 'Sprint kit' }).click();
  await expect(listDialog.getByLabel('Type a name')).toHaveValue('Sprint kit');
  await expect(listDialog.getByLabel('Task name')).toHaveCount(2);
  await listDialog.getByRole('button', { name: 'Create', exact: true }).click();
  await expect(listDialog).toBeHidden();
  await expect(page.getByTestId('sidebar-list').filter({ hasText: 'Sprint kit' })).toBeVisible();
  const kit = new URL(page.url()).pathname.split('/').pop()!;
  expect(kit).not.toBe(sprint);
  await expect
    .poll(async () => (await tasksOf(ann, alpha)).filter((t) => t.sprint?.id === kit).map((t) => t.name).sort())
    .toEqual(['Review notes', 'Write brief']);
  expect((await tasksOf(ann, alpha)).map((t) => t.name).sort()).toEqual(['Review notes', 'Write brief', 'Write brief']);
  expect(errors).toEqual([]);
  await ann.context.close();
});
