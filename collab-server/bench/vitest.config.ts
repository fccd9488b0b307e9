import { defineConfig } from 'vitest/config';

// Benchmarks run on demand (see editing.run.ts), never with the tests.
export default defineConfig({
  test: { environment: 'node', include: ['bench/**/*.run.ts'], testTimeout: 600_000, hookTimeout: 120_000 },
});
