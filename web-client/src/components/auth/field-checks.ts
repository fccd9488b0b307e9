import type { TFunction } from 'i18next';
import { validateEmail, withoutSpaces } from 'src/hooks/users/auth-validation';

/** What leaving the email field shows, without asking the server. */
export function emailFieldError(value: string, t: TFunction): string | false {
  const email = withoutSpaces(value);
  if (!email) return t('auth.errors.emailEmpty');
  if (!validateEmail(email)) return t('auth.errors.emailInvalid');
  return false;
}

export function passwordFieldError(value: string, t: TFunction): string | false {
  return value ? false : t('auth.errors.passwordEmpty');
}
