import { expect, test } from '@playwright/test';
import { apiUrl, createSpace, gql, signUp, spaceRow, type Person } from '../support/dashboard';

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

/** The server's own answer to a call, errors included. */
async function refusal(person: Person, query: string, variables: Record<string, unknown>): Promise<string[]> {
  const response = await person.context.request.post(`${apiUrl()}/`, { data: { query, variables } });
  const body = (await response.json()) as { errors?: { message: string }[] };
  return (body.errors ?? []).map((e) => e.message);
}

test('a list or a space renamed to a blank name keeps its name, in the page and on the server', async ({ browser }) => {
  const ann = await signUp(browser, 'Ann Lee');
  const { page } = ann;
  const alpha = await createSpace(page, 'Alpha');
  await page.getByRole('button', { name: 'Tasks', exact: true }).click();
  await page.getByTestId('create-button').click();
  await page.getByRole('menuitem', { name: 'Create List' }).click();
  const listDialog = page.getByTestId('list-dialog');
  await listDialog.getByLabel('Type a name').fill('Sprint 1');
  await listDialog.getByRole('button', { name: 'Create', exact: true }).click();
  await expect(listDialog).toBeHidden();
  const row = page.getByTestId('sidebar-list').first();
  await expect(row).toHaveText('Sprint 1');
  const list = new URL(page.url()).pathname.split('/').pop()!;
  const renames: string[] = [];
  page.on('request', (request) => {
    const name = (request.postDataJSON() as { operationName?: string } | null)?.operationName;
    if (request.method() === 'POST' && (name === 'EdiTag' || name === 'EdiProject')) renames.push(name);
  });
  const rename = async (text: string, key = 'Enter') => {
    await row.hover();
    await row.getByRole('button', { name: /^List menu/ }).click();
    await page.getByRole('menuitem', { name: 'Edit', exact: true }).click();
    const name = row.locator('[contenteditable="true"]');
    await expect(name).toBeFocused();
    await page.keyboard.press('ControlOrMeta+a');
    await page.keyboard.type(text);
    await page.keyboard.press(key);
    await expect(row.locator('[contenteditable="true"]')).toHaveCount(0);
  };
  const listNames = async () =>
    (await gql<{ getTags: { id: string; name: string }[] }>(ann, 'query($p: ID) { getTags(project: $p) { id name } }', { p: alpha })).getTags.map(
      (t) => t.name,
    );

  // In the page: nothing is sent and the row shows the stored name again.
  await rename('   ');
  await expect(row).toHaveText('Sprint 1');
  // On the server: a blank name sent anyway is refused and changes nothing.
  expect(await refusal(ann, 'mutation($id: ID!) { ediTag(id: $id, name: "  ") { id } }', { id: list })).toEqual(['Tag name cannot be empty']);
  expect(await listNames()).toEqual(['Sprint 1']);
  const { getStatesProject } = await gql<{ getStatesProject: { id: string; value: string }[] }>(
    ann,
    'query($p: ID) { getStatesProject(project: $p) { id value } }',
    { p: alpha },
  );
  expect(await refusal(ann, 'mutation($s: ID!) { updateState(state: $s, value: " ") { id } }', { s: getStatesProject[0].id })).toEqual([
    'State name cannot be empty',
  ]);
  // Escape drops what was typed; a real name goes through, once.
  await rename('Never saved', 'Escape');
  await expect(row).toHaveText('Sprint 1');
  await rename('Sprint A');
  await expect(row).toHaveText('Sprint A');
  await expect.poll(listNames).toEqual(['Sprint A']);

  // The space dialog refuses a blank name before anything is sent; so does the server.
  await spaceRow(page, 'Alpha').hover();
  await spaceRow(page, 'Alpha').getByRole('button', { name: 'Space menu Alpha' }).click();
  await page.getByRole('menuitem', { name: 'Edit Space' }).click();
  const spaceDialog = page.getByTestId('space-dialog');
  await spaceDialog.getByPlaceholder('Type your space name here').fill('  ');
  await spaceDialog.getByRole('button', { name: 'Save changes' }).click();
  await expect(spaceDialog.getByText('Enter a space name')).toBeVisible();
  await spaceDialog.getByRole('button', { name: 'Cancel' }).click();
  await expect(spaceDialog).toBeHidden();
  expect(await refusal(ann, 'mutation($id: ID!) { ediProject(id: $id, name: " ") { id } }', { id: alpha })).toEqual(['Enter a space name']);
  await page.reload();
  await expect(spaceRow(page, 'Alpha')).toBeVisible();
  expect(renames).toEqual(['EdiTag']);
  await ann.context.close();
});
