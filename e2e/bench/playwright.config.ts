import { defineConfig } from '@playwright/test';
import base from '../playwright.config';

// Benchmarks, never part of the test run: the same servers and browser as the end-to-end
// tests, one long case per file, figures printed for docs/benchmarks.md.
export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: '*.bench.ts',
  globalSetup: '../support/global-setup.ts',
  timeout: 30 * 60_000,
});
