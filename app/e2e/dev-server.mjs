// Vite's development server over the sources, for the pages under e2e/ that
// import the application's modules directly (the harnesses, the views).
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { createServer } from 'vite';

/** Started and listening on a free port of 127.0.0.1; live reload off. */
export async function startDevServer() {
  const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
  const dev = await createServer({
    root,
    configFile: resolve(root, 'vite.config.ts'),
    logLevel: 'warn',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, ws: false },
    // Only what those pages import: React and the canvas library, which are
    // CommonJS or need bundling to load.
    optimizeDeps: {
      noDiscovery: true,
      include: [
        'react',
        'react/jsx-runtime',
        'react/jsx-dev-runtime',
        'react-dom',
        'react-dom/client',
        '@xyflow/react',
      ],
    },
  });
  await dev.listen();
  return dev;
}
