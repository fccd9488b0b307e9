const EMAIL_PATTERN = /^[a-z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)+$/i;

export function validateEmail(email: string): boolean {
  return EMAIL_PATTERN.test(email);
}

export function withoutSpaces(value: string): string {
  return value.replace(/\s+/g, '');
}

/** First word is the first name; the rest, joined by single spaces, the last name (or one space). */
export function splitFullName(fullname: string): { firstname: string; lastname: string } {
  const words = fullname.trim().split(/\s+/).filter(Boolean);
  const [firstname = '', ...rest] = words;
  return { firstname, lastname: rest.length > 0 ? rest.join(' ') : ' ' };
}

/** As typed into the name field: every word starts upper case, the rest lower case. */
export function capitalizeWords(value: string): string {
  return value.replace(/\S+/g, (word) => word.charAt(0).toUpperCase() + word.slice(1).toLowerCase());
}

/** The verification code field keeps digits only, at most six. */
export function codeDigits(value: string): string {
  return value.replace(/\D/g, '').slice(0, 6);
}
