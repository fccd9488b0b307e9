import { forwardRef, type ButtonHTMLAttributes } from 'react';

/**
 * The kit's button without a look of its own, for controls whose look is their view's (rail
 * entries, chips, tree rows, icon buttons): a button by default rather than a form submit, the
 * kit's focus ring and cursor, and the page's font. The view's own classes win over these.
 */
export const PlainButton = forwardRef<HTMLButtonElement, ButtonHTMLAttributes<HTMLButtonElement>>(function PlainButton(
  { className, type, ...rest },
  ref,
) {
  return <button ref={ref} type={type ?? 'button'} className={['tsl-plain-button', className].filter(Boolean).join(' ')} {...rest} />;
});
