/** The product's mark, drawn inline so it needs no request. */
export function QvMark({ size = 20 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 48 48" aria-hidden="true" focusable="false">
      <circle cx="24" cy="24" r="20" fill="#1b79df" />
      <circle cx="24" cy="24" r="9" fill="none" stroke="#ffffff" strokeWidth="5" />
      <path d="M29 29 L36 36" stroke="#ffffff" strokeWidth="5" strokeLinecap="round" />
    </svg>
  );
}
