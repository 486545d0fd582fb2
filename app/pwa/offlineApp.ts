// The offline web application: a web manifest and a service worker that keeps
// every built file, built by Workbox at each build.
import { VitePWA } from 'vite-plugin-pwa';

/** Never precached, never answered with the application page: the server's own file. */
export const NOTICES_FILE = 'THIRD-PARTY-LICENSES.md';

export function offlineApp() {
  return VitePWA({
    // The page registers the worker itself, and only outside the desktop shell.
    injectRegister: false,
    // A new version waits until no page of the application is open: the
    // worker never skips waiting, the page never asks it to.
    registerType: 'prompt',
    base: '/',
    scope: '/',
    filename: 'sw.js',
    manifestFilename: 'manifest.webmanifest',
    manifest: {
      name: 'Ziridarivo',
      short_name: 'Ziridarivo',
      description: "Ziridarivo clinique local — aucune donnée ne quitte l'appareil.",
      start_url: '/',
      scope: '/',
      display: 'standalone',
      background_color: '#ffffff',
      theme_color: '#5b8db8',
      lang: 'fr',
      icons: [
        { src: 'pwa-192.png', sizes: '192x192', type: 'image/png' },
        { src: 'pwa-512.png', sizes: '512x512', type: 'image/png' },
        { src: 'pwa-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
      ],
    },
    workbox: {
      // Every built file, the engine's WebAssembly module included.
      globPatterns: ['**/*'],
      // The manifest and its icons are listed by the plugin itself.
      globIgnores: [NOTICES_FILE, 'sw.js', 'workbox-*.js', 'manifest.webmanifest', 'pwa-*.png'],
      maximumFileSizeToCacheInBytes: 32 * 1024 * 1024,
      navigateFallback: 'index.html',
      navigateFallbackDenylist: [new RegExp(`^/${NOTICES_FILE.replace(/[.-]/g, '\\$&')}$`)],
      cleanupOutdatedCaches: true,
      skipWaiting: false,
      clientsClaim: false,
      // One classic script: no separate runtime file to keep in step.
      inlineWorkboxRuntime: true,
      sourcemap: false,
    },
  });
}
