import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { GithubLink } from 'src/js/types';
import { Button, Icon, Input, PlainButton } from 'src/tessel';
import { useGithubLinks } from 'src/hooks/tasks/use-github-links';
import { parseHttpUrl } from 'src/hooks/tasks/link-target';

function previewOf(link: GithubLink): string | null {
  const meta = link.metadata as Record<string, unknown> | null | undefined;
  const url = (meta?.previewUrl ?? meta?.vercelPreviewUrl) as string | undefined;
  return url && parseHttpUrl(url) ? url : null;
}

export function GithubSection({ taskId, links, refetch }: { taskId: string; links: GithubLink[]; refetch: () => unknown }) {
  const { t } = useTranslation();
  const { addLink, removeLink } = useGithubLinks(taskId, refetch);
  const [url, setUrl] = useState('');
  return (
    <div className="qv-github" data-testid="github-section">
      <div className="qv-dialog-section-title">{t('tasks.links.title', { defaultValue: 'GitHub' })}</div>
      {links.map((link) => {
        const preview = previewOf(link);
        const safe = link.url && parseHttpUrl(link.url) ? link.url : undefined;
        return (
          <div key={link.id} className="qv-github__link" data-testid="github-link">
            <a href={safe} target="_blank" rel="noreferrer noopener">
              {link.type === 'COMMIT' ? (link.githubId ?? '').slice(0, 7) : link.number ? `#${link.number}` : ''} {link.title ?? link.url}
            </a>
            {link.state ? <span className="qv-chip">{link.state}</span> : null}
            {preview ? (
              <a href={preview} target="_blank" rel="noreferrer noopener">
                {t('tasks.links.preview', { defaultValue: 'Preview' })}
              </a>
            ) : null}
            <PlainButton type="button" className="qv-icon-button" aria-label="Remove link" onClick={() => void removeLink(link.id)}>
              <Icon icon={Trash2} size={12} />
            </PlainButton>
          </div>
        );
      })}
      <div className="qv-github__add">
        <Input placeholder="https://github.com/owner/repo/pull/1" value={url} onChange={(e) => setUrl(e.target.value)} data-testid="github-link-input" />
        <Button size="small" onClick={() => void addLink(url).then((ok) => ok && setUrl(''))} data-testid="github-link-add">
          {t('tasks.links.add', { defaultValue: 'Link' })}
        </Button>
      </div>
    </div>
  );
}
