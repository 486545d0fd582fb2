import { fileURLToPath } from 'node:url';

import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { offlineApp } from './pwa/offlineApp.js';

import { thirdPartyNotices } from './notices/vitePlugin.js';

// The built files are served as they are: by the desktop shell from its own
// URL scheme, and by a plain static server for the offline web application.
// Both serve them from the root, and absolute addresses let a page opened on a
// deeper path (answered with index.html) still find its scripts.
export default defineConfig({
  root: '.',
  base: '/',
  plugins: [
    react(),
    ...thirdPartyNotices({ nativeNotices: fileURLToPath(new URL('./generated/native-notices.json', import.meta.url)) }),
    offlineApp(),
  ],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    // React, the canvas library and the engine glue make one chunk by design:
    // the application is local, there is nothing to gain from splitting it.
    chunkSizeWarningLimit: 1024,
    rolldownOptions: {
      onLog(level, log, handler) {
        // A bundled dependency marks itself "use no memo"; bundling drops the marker harmlessly.
        if (log.code === 'MODULE_LEVEL_DIRECTIVE') return;
        handler(level, log);
      },
    },
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    environment: 'node',
  },
});
