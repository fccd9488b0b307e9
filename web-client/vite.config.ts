import { defineConfig } from 'vitest/config';
import { loadEnv, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { createHash } from 'node:crypto';
import path from 'node:path';
import { serverAddresses } from './src/utils/startup/config';
import { contentSecurityPolicy } from './src/utils/startup/content-security-policy';

// Writes the page's Content-Security-Policy into the built entry page, for the servers this build
// talks to. The entry page's own inline scripts are allowed by their digests, so the policy
// follows the page as it is edited.
function contentSecurityPolicyPlugin(mode: string): Plugin {
  return {
    name: 'quorvane-content-security-policy',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const hashes = [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map((m) =>
          createHash('sha256').update(m[1]).digest('base64'),
        );
        const policy = contentSecurityPolicy(serverAddresses(loadEnv(mode, import.meta.dirname, 'QV_PUBLIC_')), hashes);
        // Before every script and style sheet: a policy applies only to what comes after it.
        const meta = `<meta http-equiv="Content-Security-Policy" content="${policy}" />`;
        return /<meta charset[^>]*>/i.test(html)
          ? html.replace(/(<meta charset[^>]*>)/i, `$1\n    ${meta}`)
          : html.replace(/<head>/, `<head>\n    ${meta}`);
      },
    },
  };
}

// Deployment addresses are build-time settings (QV_PUBLIC_* in the environment), named by role.
export default defineConfig(({ mode }) => ({
  plugins: [react(), contentSecurityPolicyPlugin(mode)],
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
}));
