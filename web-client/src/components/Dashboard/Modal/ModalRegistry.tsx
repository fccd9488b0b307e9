import { Suspense, useEffect } from 'react';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { featureOfModal, useFeatureUnavailable } from 'src/hooks/use-feature-unavailable';
import { ListTemplateDialog } from './ListTemplateDialog';
import { modalViews } from './modal-views';
import { SpaceTemplateDialog } from './SpaceTemplateDialog';

/** The one active modal, keyed so that reopening starts afresh; the template dialogs sit beside it. */
export function ModalRegistry() {
  const modal = useDashboardStore((s) => s.modal);
  const announceUnavailable = useFeatureUnavailable();
  const View = modal ? modalViews[modal.type] : undefined;
  const missing = modal && !View ? modal.type : null;

  // A key whose dialog is not in this build would otherwise open nothing at all.
  useEffect(() => {
    if (!missing) return;
    announceUnavailable(featureOfModal(missing));
    useDashboardStore.getState().setModal(null);
  }, [announceUnavailable, missing]);

  return (
    <>
      {View ? (
        <Suspense fallback={null}>
          <View key={modal?.type} />
        </Suspense>
      ) : null}
      <SpaceTemplateDialog />
      <ListTemplateDialog />
    </>
  );
}
