import { Suspense } from 'react';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { ListTemplateDialog } from './ListTemplateDialog';
import { modalViews } from './modal-views';
import { SpaceTemplateDialog } from './SpaceTemplateDialog';

/** The one active modal, keyed so that reopening starts afresh; the template dialogs sit beside it. */
export function ModalRegistry() {
  const modal = useDashboardStore((s) => s.modal);
  const View = modal ? modalViews[modal.type] : undefined;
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
