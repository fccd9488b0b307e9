import { useCallback, useMemo, useState } from 'react';
import { useParams } from 'react-router';
import type { FilterType } from 'src/js/types';
import {
  defaultDisplay,
  displayKey,
  effectiveDisplay,
  readDisplay,
  writeDisplay,
  type DisplayKind,
} from './display-settings';

/** The display settings of the route's space for one kind of screen, stored per space. */
export function useDisplay(kind: DisplayKind = 'task') {
  const { project, category } = useParams();
  const inSpace = Boolean(project && project !== 'overview');
  const key = displayKey(inSpace ? project : null, kind);
  const defaultFilters = useMemo(() => defaultDisplay(inSpace), [inSpace]);
  const [stored, setStored] = useState<{ key: string; settings: FilterType }>(() => ({
    key,
    settings: readDisplay(localStorage, key, defaultFilters),
  }));
  const [search, setSearch] = useState('');
  // Another space's settings are read again as soon as the route changes.
  const settings = stored.key === key ? stored.settings : readDisplay(localStorage, key, defaultFilters);
  if (stored.key !== key) setStored({ key, settings });

  const filters = useMemo(
    () => ({ ...effectiveDisplay(settings, { inSpace, category, kind }), search }),
    [settings, inSpace, category, kind, search],
  );

  const handleFilter = useCallback(
    (next: FilterType) => {
      if (next.search !== undefined) setSearch(next.search);
      const merged = { ...settings, ...next };
      delete merged.search;
      writeDisplay(localStorage, key, merged);
      setStored({ key, settings: merged });
    },
    [settings, key],
  );

  return { filters, defaultFilters, handleFilter, storedFilters: settings };
}
