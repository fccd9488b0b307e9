import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import path from 'node:path';

// Deployment addresses are build-time settings (QV_PUBLIC_* in the environment), named by role.
export default defineConfig({
  plugins: [react()],
  envPrefix: 'QV_PUBLIC_',
  resolve: {
    alias: { src: path.resolve(import.meta.dirname, 'src') },
  },
  build: {
    outDir: 'dist',
    sourcemap: true,
    manifest: true,
  },
  server: { port: 3000 },
  test: {
    environment: 'jsdom',
    // Generous: lazy chunks and real timers run slowly when the machine is busy.
    testTimeout: 20_000,
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
