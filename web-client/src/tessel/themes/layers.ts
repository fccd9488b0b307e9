// Stacking levels shared by the whole client. Toasts must stay readable over any modal, while
// the shared dialog (often opened from a modal) must cover them.
export const layers = {
  modal: 1000,
  toast: 3000,
  dialog: 4000,
  loading: 9999,
} as const;
