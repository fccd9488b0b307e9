import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useDialog } from 'src/tessel';

/** Features whose entry points are shown before their views exist. */
export type UnavailableFeature = 'assistant' | 'event' | 'inviteUser' | 'privat' | 'phone' | 'other';

const ENGLISH: Record<UnavailableFeature, string> = {
  assistant: 'Conversations with the assistant are not available yet.',
  event: 'Events are not available yet.',
  inviteUser: 'Inviting users is not available yet.',
  privat: 'New private conversations are not available yet.',
  phone: 'The mobile apps are not available yet.',
  other: 'This feature is not available yet.',
};

/** The feature a dashboard modal key stands for; unknown keys get the general wording. */
export function featureOfModal(type: string): UnavailableFeature {
  return type in ENGLISH && type !== 'assistant' ? (type as UnavailableFeature) : 'other';
}

/**
 * Says plainly that an entry point leads nowhere yet, so that a click is never answered with
 * silence.
 */
export function useFeatureUnavailable(): (feature: UnavailableFeature) => void {
  const { t } = useTranslation();
  const { showToast } = useDialog();
  return useCallback(
    (feature) =>
      showToast({
        variant: 'info',
        title: t('unavailable.title', { defaultValue: 'Not available yet' }),
        description: t(`unavailable.${feature}`, { defaultValue: ENGLISH[feature] }),
      }),
    [showToast, t],
  );
}
