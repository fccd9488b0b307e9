import { describe, expect, it, vi } from 'vitest';
import { filterAndLimitMentionItems, getMentionMenuItems } from './mention-items';

const users = [
  { id: 'u1', firstname: 'Ann', lastname: 'Lee', email: 'ann@x.test' },
  { id: 'u2', firstname: 'Bo', lastname: '', email: 'bo@x.test' },
];
const spaces = [
  { id: 's1', name: 'Design', isPersonal: false, users: [{}, {}] },
  { id: 's2', name: 'Me', isPersonal: true, users: [] },
  { id: 's3', name: 'Empty', isPersonal: false, users: [] },
];
const tasks = Array.from({ length: 5 }, (_, i) => ({ id: `t${i}`, name: `Task ${i}`, idCode: i === 0 ? 'QV-1' : null, project: { id: 's1' } }));
const documents = [{ id: 'd1', title: 'Spec draft', project: { id: 's1' } }, { id: 'd2', title: '' }];
const files = [{ id: 'f1', name: 'plan.pdf', type: 'application/pdf', project: null }];

describe('mention suggestions', () => {
  it('lists people with full names, the assistant first when the team allows it', () => {
    const editor = { insertMention: vi.fn() };
    const withAi = getMentionMenuItems(editor, users, [], [], [], [], 'user', true);
    expect(withAi.map((i) => [i.group, i.title, i.subtext])).toEqual([
      ['AI', 'Zidud', 'Ask Quorvane AI'],
      ['People', 'Ann Lee', 'ann@x.test'],
    ]);
    withAi[1].onItemClick();
    expect(editor.insertMention).toHaveBeenCalledWith({ type: 'user', id: 'u1', label: 'Ann Lee' });
    expect(getMentionMenuItems(editor, users, [], [], [], [], 'user', false).map((i) => i.title)).toEqual(['Ann Lee']);
  });

  it('lists content: tasks, shared spaces, titled documents and files with their subtexts', () => {
    const items = getMentionMenuItems({ insertMention: vi.fn() }, users, tasks.slice(0, 2), spaces, documents, files, 'content', true);
    expect(items.map((i) => [i.group, i.title, i.subtext, i.mention.type])).toEqual([
      ['Tasks', 'Task 0', 'QV-1', 'task'],
      ['Tasks', 'Task 1', 'Design', 'task'],
      ['Spaces', 'Design', '2 members', 'space'],
      ['Spaces', 'Empty', undefined, 'space'],
      ['Docs', 'Spec draft', 'Design', 'doc'],
      ['Files', 'plan.pdf', 'application/pdf', 'file'],
    ]);
  });

  it('keeps at most three per group, never cuts the assistant, and keeps the first-seen group order', () => {
    const editor = { insertMention: vi.fn() };
    const content = getMentionMenuItems(editor, [], tasks, spaces, documents, [], 'content', false);
    const ai = getMentionMenuItems(editor, [], [], [], [], [], 'user', true);
    const shown = filterAndLimitMentionItems([...content, ...ai], '');
    expect(shown.map((i) => i.title)).toEqual(['Zidud', 'Task 0', 'Task 1', 'Task 2', 'Design', 'Empty', 'Spec draft']);
  });

  it('filters by the typed query', () => {
    const items = getMentionMenuItems({ insertMention: vi.fn() }, [], tasks, spaces, documents, [], 'content', false);
    expect(filterAndLimitMentionItems(items, 'des').map((i) => i.title)).toEqual(['Design']);
  });
});
