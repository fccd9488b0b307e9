import { useQuery } from '@apollo/client';
import { File as FileIcon, FileText, Folder as FolderIcon, Inbox, Plus } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { NavLink, useNavigate } from 'react-router';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { useTagCreate } from 'src/hooks/tags/use-tag-create';
import { useTagData } from 'src/hooks/tags/use-tag-data';
import { GET_FILES, GET_FOLDERS, GET_WALLS } from 'src/js/queries';
import { Icon, PlainButton } from 'src/tessel';
import { ListRow } from './ListRow';

interface Named {
  id: string;
  name?: string | null;
  title?: string | null;
  deletedAt?: string | null;
}

function SpaceLists({ spaceId }: { spaceId: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { lists } = useTagData(spaceId);
  const { handleNewTag } = useTagCreate(spaceId);
  return (
    <div className="qv-tree__children" data-testid="space-lists">
      {lists.map((list) => (
        <ListRow key={list.id} list={list} spaceId={spaceId} />
      ))}
      <div className="qv-tree__row qv-tree__row--child">
        <NavLink className="qv-tree__link" to={`/${spaceId}/tasks/unassigned`}>
          <Icon icon={Inbox} size={14} />
          <span className="qv-tree__name">{t('workspace.listUnassigned')}</span>
        </NavLink>
      </div>
      <div className="qv-tree__row qv-tree__row--child">
        <PlainButton
          type="button"
          className="qv-tree__link qv-tree__link--muted"
          onClick={() => handleNewTag(true, (id) => navigate(`/${spaceId}/tasks/${id}`))}
        >
          <Icon icon={Plus} size={14} />
          <span className="qv-tree__name">{t('workspace.createList')}</span>
        </PlainButton>
      </div>
    </div>
  );
}

/** One level of a space's folders with the documents or files in it; folders open recursively. */
function FolderLevel({ spaceId, kind, folder, depth }: { spaceId: string; kind: 'docs' | 'files'; folder?: string; depth: number }) {
  const { t } = useTranslation();
  const setGallery = useDashboardStore((s) => s.setGallery);
  const folders = useQuery<{ getFolders: Named[] | null }>(GET_FOLDERS, {
    variables: { type: kind, project: spaceId, folder: folder ?? null },
    context: { silentError: true },
  });
  const docs = useQuery<{ getWalls: (Named & { folder?: { id: string } | null })[] | null }>(GET_WALLS, {
    variables: { project: spaceId, folder: folder ?? null },
    skip: kind !== 'docs',
    context: { silentError: true },
  });
  const files = useQuery<{ getFiles: (Named & { folder?: { id: string } | null })[] | null }>(GET_FILES, {
    variables: { project: spaceId, folder: folder ?? null },
    skip: kind !== 'files',
    context: { silentError: true },
  });
  const inHere = (item: { folder?: { id: string } | null; deletedAt?: string | null }) =>
    !item.deletedAt && (item.folder?.id ?? undefined) === folder;
  const folderRows = (folders.data?.getFolders ?? []).filter((f) => !f.deletedAt);
  const docRows = (docs.data?.getWalls ?? []).filter(inHere);
  const fileRows = (files.data?.getFiles ?? []).filter(inHere);
  const empty = folderRows.length + docRows.length + fileRows.length === 0;
  const indent = { paddingLeft: 8 + depth * 12 };
  return (
    <div className="qv-tree__children">
      {folderRows.map((f) => (
        <details key={f.id} className="qv-tree__folder">
          <summary className="qv-tree__row qv-tree__row--child" style={indent}>
            <NavLink className="qv-tree__link" to={`/${spaceId}/${kind}/${f.id}`}>
              <Icon icon={FolderIcon} size={14} />
              <span className="qv-tree__name">{f.name}</span>
            </NavLink>
          </summary>
          <FolderLevel spaceId={spaceId} kind={kind} folder={f.id} depth={depth + 1} />
        </details>
      ))}
      {docRows.map((d) => (
        <div key={d.id} className="qv-tree__row qv-tree__row--child" style={indent}>
          <NavLink className="qv-tree__link" to={`/${spaceId}/docs${folder ? `/${folder}` : ''}/d/${d.id}`}>
            <Icon icon={FileText} size={14} />
            <span className="qv-tree__name">{d.title || t('workspace.untitled')}</span>
          </NavLink>
        </div>
      ))}
      {fileRows.map((f) => (
        <div key={f.id} className="qv-tree__row qv-tree__row--child" style={indent}>
          <PlainButton type="button" className="qv-tree__link" onClick={() => setGallery(f.id)}>
            <Icon icon={FileIcon} size={14} />
            <span className="qv-tree__name">{f.name}</span>
          </PlainButton>
        </div>
      ))}
      {empty && depth === 0 && !folders.loading ? (
        <p className="qv-tree__empty" style={indent}>
          {kind === 'docs' ? t('workspace.noDocs') : t('workspace.noFiles')}
        </p>
      ) : null}
    </div>
  );
}

/** What an expanded space shows under the current category. */
export function SpaceChildren({ spaceId, category }: { spaceId: string; category: string }) {
  if (category === 'tasks') return <SpaceLists spaceId={spaceId} />;
  if (category === 'docs' || category === 'files') return <FolderLevel spaceId={spaceId} kind={category} depth={0} />;
  return null;
}
