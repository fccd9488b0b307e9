import { useApolloClient, useMutation, useQuery } from '@apollo/client';
import { useEffect, useState, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { GET_FILES, SUGGEST_PICS, UPLOAD_PUBLIC_FILE } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { isPictureFile, previewSources } from 'src/utils/files/file-address';
import { Button, dispatchToast, Input, PlainButton } from 'src/tessel';
import { coverFileProblem, firstWord, stageCover } from 'src/hooks/tasks/cover-file';
import { cookieUser } from 'src/utils/helpers/session-cookie';

interface Pic {
  img: string;
  name?: string | null;
}

export interface CoverPickerProps {
  /** The item's title: names the popover and seeds the picture search. */
  title: string;
  hasCover: boolean;
  onPick: (address: string) => void;
  onRemove: () => void;
  /** The item's space: offers its pictures ("Space files") when set. */
  spaceId?: string | null;
}

/** Pictures of the space; a choice is copied to a public cover. */
function SpaceFiles({ spaceId, onChoose, busy }: { spaceId: string; onChoose: (file: FileRecord) => void; busy: boolean }) {
  const { t } = useTranslation();
  const files = useQuery<{ getFiles: FileRecord[] | null }>(GET_FILES, { variables: { project: spaceId, limit: 100 }, context: { silentError: true } });
  const pictures = (files.data?.getFiles ?? []).filter((file) => !file.deletedAt && isPictureFile(file) && previewSources(file).length > 0);
  if (!files.loading && pictures.length === 0) {
    return <p className="qv-cover-picker__empty">{t('files.cover.noSpaceImages', { defaultValue: 'No images in this space yet' })}</p>;
  }
  return (
    <div className="qv-cover-picker__grid">
      {pictures.map((file) => (
        <PlainButton type="button" key={file.id} className="qv-cover-picker__pic" title={file.name ?? undefined} disabled={busy} onClick={() => onChoose(file)} data-testid="cover-space-file">
          <img src={previewSources(file)[0]} alt={file.name ?? ''} loading="lazy" />
        </PlainButton>
      ))}
    </div>
  );
}

/** Picks a cover from suggested pictures or an uploaded image, or removes it. */
export function CoverPicker({ title, hasCover, onPick, onRemove, spaceId }: CoverPickerProps) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<'gallery' | 'upload' | 'space'>('gallery');
  const [search, setSearch] = useState(() => firstWord(title));
  const [query, setQuery] = useState(search.trim());
  useEffect(() => {
    const timer = window.setTimeout(() => setQuery(search.trim()), 300);
    return () => window.clearTimeout(timer);
  }, [search]);
  const pics = useQuery<{ suggestPics: Pic[] }>(SUGGEST_PICS, { variables: { name: query, value: 9 }, skip: !query, context: { silentError: true } });
  const client = useApolloClient();
  const [upload, { loading: copying }] = useMutation<{ uploadPublicFile: { url: string } | null }>(UPLOAD_PUBLIC_FILE);
  const [staging, setStaging] = useState(false);
  const uploading = copying || staging;
  const [problem, setProblem] = useState<string | null>(null);

  const uploadFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    const why = coverFileProblem(file);
    if (why) {
      setProblem(
        why === 'notImage'
          ? t('tasks.cover.notImage', { defaultValue: 'Please select an image file' })
          : t('tasks.cover.tooLarge', { defaultValue: 'Image must be smaller than 10MB' }),
      );
      return;
    }
    setProblem(null);
    try {
      const user = cookieUser();
      if (!user?.teamId) throw new Error('signed out');
      setStaging(true);
      const staged = await stageCover(client, file, { id: user.id, teamId: user.teamId }).finally(() => setStaging(false));
      const result = await upload({ variables: { file: staged, folder: 'covers', name: file.name } });
      const url = result.data?.uploadPublicFile?.url;
      if (!url) throw new Error('no address');
      onPick(url);
    } catch {
      dispatchToast({ variant: 'error', title: t('tasks.cover.failed', { defaultValue: 'Failed to upload cover' }) });
    }
  };

  const copySpaceFile = async (file: FileRecord) => {
    try {
      const result = await upload({ variables: { fileId: file.id, folder: 'covers', name: file.name } });
      const url = result.data?.uploadPublicFile?.url;
      if (!url) throw new Error('no address');
      onPick(url);
    } catch {
      dispatchToast({ variant: 'error', title: t('tasks.cover.failed', { defaultValue: 'Failed to upload cover' }) });
    }
  };

  const found = pics.data?.suggestPics ?? [];
  return (
    <div className="qv-cover-picker" role="dialog" aria-label={title} data-testid="cover-picker">
      <div className="qv-cover-picker__tabs" role="tablist">
        <PlainButton type="button" role="tab" aria-selected={tab === 'gallery'} onClick={() => setTab('gallery')}>
          {t('tasks.cover.gallery', { defaultValue: 'Gallery' })}
        </PlainButton>
        <PlainButton type="button" role="tab" aria-selected={tab === 'upload'} onClick={() => setTab('upload')}>
          {t('tasks.cover.upload', { defaultValue: 'Upload' })}
        </PlainButton>
        {spaceId ? (
          <PlainButton type="button" role="tab" aria-selected={tab === 'space'} onClick={() => setTab('space')} data-testid="cover-space-tab">
            {t('files.cover.spaceFiles', { defaultValue: 'Space files' })}
          </PlainButton>
        ) : null}
        <span className="qv-column__spacer" />
        {hasCover ? (
          <Button size="small" variant="ghost" onClick={onRemove} data-testid="cover-remove">
            {t('tasks.cover.remove', { defaultValue: 'Remove' })}
          </Button>
        ) : null}
      </div>
      {tab === 'gallery' ? (
        <div className="qv-cover-picker__gallery">
          <Input value={search} onChange={(e) => setSearch(e.target.value)} placeholder={t('tasks.search', { defaultValue: 'Search' })} data-testid="cover-search" />
          {query && !pics.loading && found.length === 0 ? <p className="qv-cover-picker__empty">{t('tasks.cover.none', { defaultValue: 'No images found' })}</p> : null}
          <div className="qv-cover-picker__grid">
            {found.map((pic) => (
              <PlainButton type="button" key={pic.img} className="qv-cover-picker__pic" title={pic.name ?? undefined} onClick={() => onPick(pic.img)} data-testid="cover-pic">
                <img src={pic.img} alt={pic.name ?? ''} loading="lazy" />
              </PlainButton>
            ))}
          </div>
        </div>
      ) : tab === 'space' && spaceId ? (
        <SpaceFiles spaceId={spaceId} busy={uploading} onChoose={(file) => void copySpaceFile(file)} />
      ) : (
        <label className="qv-cover-picker__upload">
          <input type="file" accept="image/*" onChange={(e) => void uploadFile(e)} disabled={uploading} data-testid="cover-file" />
          <span>{t('tasks.cover.clickToUpload', { defaultValue: 'Click to upload an image' })}</span>
          <small>{t('tasks.cover.formats', { defaultValue: 'PNG, JPG or GIF, max 10MB' })}</small>
          {problem ? (
            <span className="qv-cover-picker__problem" role="alert">
              {problem}
            </span>
          ) : null}
        </label>
      )}
    </div>
  );
}
