import { describe, expect, it } from 'vitest';
import { convertToChatItem } from './convert-to-chat-item';
import { messagePlainText } from './message-plain-text';
import { registerBadgePainter, setNotificationFavicon } from './notification-favicon';
import { isDevelopmentHost, teamOverviewAddress } from './team-address';

describe('convertToChatItem', () => {
  it.each([
    ['a conversation', { __typename: 'Privat', id: 'c1', name: 'Bo', unread: 2 }, { type: 'private', name: 'Bo', unread: 2, isOptimistic: false }],
    ['a space', { __typename: 'Project', id: 'p1', name: 'Ops', color: '#FB8C72' }, { type: 'space', color: '#FB8C72' }],
    ['a task takes its state colour', { __typename: 'Task', id: 't1', name: 'Fix', color: '#fff', stateProject: { icon: 132 } }, { type: 'task', color: '#05d677' }],
    [
      'a nameless meeting room',
      { __typename: 'Meetingroom', id: 'm1', name: '', author: { firstname: 'Ann' }, createdAt: 'c', updatedAt: 'u' },
      { type: 'meetingroom', name: 'Meeting with Ann', created: 'c', update: 'u' },
    ],
    ['a nameless assistant conversation', { __typename: 'ConversationAi', id: 'a1', name: null }, { type: 'ai', name: 'AI Chat' }],
    ['a record built on the client', { id: 'x', name: 'Draft' }, { type: 'ai', isOptimistic: true }],
  ])('%s', (_name, record, expected) => {
    expect(convertToChatItem(record)).toMatchObject({ id: record.id, ...expected });
  });

  it('gives nothing for no record', () => {
    expect(convertToChatItem(null)).toBeNull();
  });
});

describe('messagePlainText', () => {
  const doc = (...blocks: unknown[]) => JSON.stringify(blocks);
  it.each([
    ['text and mentions per block', doc({ content: [{ type: 'text', text: 'Hi ' }, { type: 'mention', props: { label: 'Bo' } }] }, { content: [{ type: 'text', text: 'bye' }] }), 'Hi @Bo\nbye'],
    ['a link by its text', doc({ content: [{ type: 'link', href: 'https://a.b', content: [{ type: 'text', text: 'site' }] }] }), 'site'],
    ['a link without text by its address', doc({ content: [{ type: 'link', href: 'https://a.b', content: [] }] }), 'https://a.b'],
    ['other items as nothing, trimmed', doc({ content: [{ type: 'emoji' }, { type: 'text', text: ' x ' }] }), 'x'],
    ['older plain text unchanged', 'just text', 'just text'],
    ['JSON that is not a list unchanged', '{"a":1}', '{"a":1}'],
    ['an empty document unchanged', doc({ content: [] }), doc({ content: [] })],
  ])('%s', (_name, body, expected) => {
    expect(messagePlainText(body)).toBe(expected);
  });
});

describe('team switch address', () => {
  it.each([
    ['localhost', true],
    ['127.0.0.1', true],
    ['192.168.1.20', true],
    ['172.20.0.5', true],
    ['172.40.0.5', false],
    ['acme.quorvane.app', false],
  ])('%s is a development host: %s', (host, expected) => {
    expect(isDevelopmentHost(host, [])).toBe(expected);
  });

  it('keeps the origin while developing, else goes to the team’s sub-domain', () => {
    expect(teamOverviewAddress({ url: 'acme' }, { hostname: 'localhost', origin: 'http://localhost:3000', protocol: 'http:' }, 'quorvane.app')).toBe(
      'http://localhost:3000/overview',
    );
    expect(teamOverviewAddress({ url: 'acme' }, { hostname: 'app.quorvane.app', origin: 'https://app.quorvane.app', protocol: 'https:' }, 'quorvane.app')).toBe(
      'https://acme.quorvane.app/overview',
    );
    expect(isDevelopmentHost('staging.example.com', ['staging.example.com'])).toBe(true);
  });
});


describe('setNotificationFavicon', () => {
  it('shows the count in the title ("+20" above 19), swaps the icons and paints the badge', () => {
    document.head.innerHTML = '<link id="favicon" rel="icon" href="/favicon.ico">';
    const painted: number[] = [];
    registerBadgePainter((n) => painted.push(n));
    setNotificationFavicon(25);
    expect(document.title).toBe('(+20) Quorvane - All in one platform for your team and your work');
    expect((document.getElementById('favicon') as HTMLLinkElement).href).toMatch(/\/favicon2\.ico$/);
    setNotificationFavicon(0);
    expect(document.title).toBe('Quorvane - All in one platform for your team and your work');
    expect((document.getElementById('favicon') as HTMLLinkElement).href).toMatch(/\/favicon\.ico$/);
    expect(painted).toEqual([25, 0]);
    registerBadgePainter(null);
  });
});
