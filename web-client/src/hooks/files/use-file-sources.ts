import { useApolloClient } from '@apollo/client';
import { useCallback, useRef, useState } from 'react';
import { GET_FILE } from 'src/js/queries';
import type { File as FileRecord } from 'src/js/types/file';
import { previewSources } from 'src/utils/files/file-address';

/** At most one renewal a minute: addresses that fail however fresh move on to the next source. */
const RENEWAL_GAP_MS = 60_000;

type Previewed = Pick<FileRecord, 'id' | 'base64' | 'url' | 'type' | 'name' | 'location'>;

/** A storage address signed for a while (it stops reading once `expires` has passed). */
export function isSignedAddress(address: string): boolean {
  return /[?&]sig=/.test(address) && /[?&]expires=/.test(address);
}

/**
 * The preview to show for a file, and what to do when it fails to load. Signed addresses stop
 * reading after a while although the record stays cached, so the first failure of a signed one
 * asks the server for the file again (fresh addresses land in the cache and re-render); a failure
 * soon after that moves on to the next source.
 */
export function useFileSources(file: Previewed | null | undefined): { source: string | undefined; onError: () => void } {
  const client = useApolloClient();
  const [failed, setFailed] = useState(0);
  const renewedAt = useRef(Number.NEGATIVE_INFINITY);
  const sources = file ? previewSources(file) : [];
  const source = sources[failed];
  const fileId = file?.id;
  const onError = useCallback(() => {
    if (fileId && source && isSignedAddress(source) && Date.now() - renewedAt.current > RENEWAL_GAP_MS) {
      renewedAt.current = Date.now();
      void client
        .query({ query: GET_FILE, variables: { file: fileId }, fetchPolicy: 'network-only', context: { silentError: true } })
        .then(
          () => setFailed(0),
          () => setFailed((n) => n + 1),
        );
      return;
    }
    setFailed((n) => n + 1);
  }, [client, fileId, source]);
  return { source, onError };
}
