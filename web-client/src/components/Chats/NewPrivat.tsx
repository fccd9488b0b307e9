import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { usePrivatCreate } from 'src/hooks/chats/use-privat-create';
import { useTeamCurrent } from 'src/hooks/teams/use-team-current';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { Button, dispatchToast, Select } from 'src/tessel';

/** A new private message to one member of the team; the conversation opens once it exists. */
export function NewPrivat({ onCreated, onClose }: { onCreated: (id: string) => void; onClose: () => void }) {
  const { t } = useTranslation();
  const { team, users } = useTeamCurrent();
  const { user } = useCurrentUser('cache-only');
  const { setPrivat, loading } = usePrivatCreate();
  const [member, setMember] = useState('');
  const [text, setText] = useState('');
  const memberIds = new Set((team?.users ?? []).map((u) => u.id));
  const members = users.filter((u) => memberIds.has(u.id) && u.id !== user?.id && (u.firstname || u.lastname));

  const send = async () => {
    if (!member) return;
    try {
      const privat = await setPrivat({ id: member, text });
      if (privat?.id) onCreated(privat.id);
    } catch {
      dispatchToast({ variant: 'error', title: t('chats.sendFailed', { defaultValue: 'Message not sent' }), description: t('chats.sendFailedText', { defaultValue: 'Please try again.' }) });
    }
  };

  return (
    <div className="qv-new-privat" data-testid="new-privat">
      <h2 className="qv-new-privat__title">{t('chats.newMessage', { defaultValue: 'New Message' })}</h2>
      <label>
        {t('chats.sendTo', { defaultValue: 'Send to' })}
        <Select
          aria-label={t('chats.sendTo', { defaultValue: 'Send to' })}
          data-testid="new-privat-member"
          value={member}
          placeholder={t('chats.teamMember', { defaultValue: 'Team member' })}
          options={members.map((m) => ({ value: m.id, label: [m.firstname, m.lastname].filter(Boolean).join(' ') }))}
          onChange={setMember}
        />
      </label>
      <textarea
        className="qv-composer__field"
        rows={3}
        value={text}
        placeholder={t('chats.writeYourMessage', { defaultValue: 'Write your message…' })}
        aria-label={t('chats.messageField', { defaultValue: 'Message' })}
        onChange={(e) => setText(e.target.value)}
        data-testid="new-privat-text"
      />
      <div className="qv-new-privat__actions">
        <Button variant="secondary" onClick={onClose}>
          {t('chats.discard', { defaultValue: 'Discard' })}
        </Button>
        <Button onClick={() => void send()} disabled={!member || loading} data-testid="new-privat-send">
          {t('chats.sendMessage', { defaultValue: 'Send Message' })}
        </Button>
      </div>
    </div>
  );
}
