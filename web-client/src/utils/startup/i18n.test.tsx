import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import 'src/test-support';
import { ErrorBoundary } from 'src/components/basics/ErrorBoundary';
import { i18n, initTranslations, LANGUAGES } from './i18n';

function Boom({ message }: { message: string }): never {
  throw new Error(message);
}

describe('translations', () => {
  afterEach(async () => {
    cleanup();
    await i18n.changeLanguage('en');
  });

  it('has a catalogue for each of the ten languages in the namespace "global"', () => {
    initTranslations();
    expect(LANGUAGES).toHaveLength(10);
    for (const lng of LANGUAGES) expect(i18n.hasResourceBundle(lng, 'global')).toBe(true);
  });

  it.each([
    ['de', 'auth.signin.title', 'Bei Quorvane anmelden'],
    ['de', 'auth.signin.subtitle', 'Willkommen zurück. Melde dich an, um zu deinem Arbeitsbereich zu gelangen.'],
    ['ja', 'sidebar.tasks', 'タスク'],
    ['ko', 'dialog.placeholder', '내용을 입력하세요...'],
  ])('in %s, "%s" reads "%s"', async (lng, key, text) => {
    initTranslations();
    await i18n.changeLanguage(lng);
    expect(i18n.t(key)).toBe(text);
  });

  it('falls back to English for a text a language lacks', async () => {
    initTranslations();
    i18n.addResource('en', 'global', 'fallbackProbe', 'Only in English');
    await i18n.changeLanguage('de');
    expect(i18n.t('fallbackProbe')).toBe('Only in English');
  });

  it('renders interpolated values as text, never as markup', () => {
    initTranslations();
    const spy = console.error;
    console.error = () => undefined;
    render(
      <ErrorBoundary>
        <Boom message={'<img src=x onerror="alert(1)"> & <b>x</b>'} />
      </ErrorBoundary>,
    );
    console.error = spy;
    expect(screen.getByRole('alert').textContent).toContain('An error occurred: <img src=x onerror="alert(1)"> & <b>x</b>');
    expect(document.querySelector('img')).toBeNull();
    expect(document.querySelector('b')).toBeNull();
  });
});
