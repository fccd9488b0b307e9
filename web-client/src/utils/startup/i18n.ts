import i18n, { type i18n as I18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import cs from './locales/cs.json';
import de from './locales/de.json';
import en from './locales/en.json';
import es from './locales/es.json';
import fr from './locales/fr.json';
import it from './locales/it.json';
import ja from './locales/ja.json';
import ko from './locales/ko.json';
import pt from './locales/pt.json';
import vi from './locales/vi.json';

export const LANGUAGES = ['en', 'es', 'fr', 'it', 'pt', 'de', 'vi', 'ja', 'ko', 'cs'] as const;
export type LanguageCode = (typeof LANGUAGES)[number];
export const NAMESPACE = 'global';
export const FALLBACK_LANGUAGE: LanguageCode = 'en';

const catalogues: Record<LanguageCode, object> = { en, es, fr, it, pt, de, vi, ja, ko, cs };

/**
 * One catalogue per language in the namespace "global"; a key missing from a language shows the
 * English text. Values are not escaped here: views render them as text, never as markup.
 */
export function initTranslations(language: string = FALLBACK_LANGUAGE): I18n {
  if (!i18n.isInitialized) {
    void i18n.use(initReactI18next).init({
      resources: Object.fromEntries(LANGUAGES.map((code) => [code, { [NAMESPACE]: catalogues[code] }])),
      lng: language,
      fallbackLng: FALLBACK_LANGUAGE,
      supportedLngs: [...LANGUAGES],
      ns: [NAMESPACE],
      defaultNS: NAMESPACE,
      keySeparator: '.',
      interpolation: { escapeValue: false },
      initAsync: false,
      returnNull: false,
    });
  }
  return i18n;
}

export { i18n };
