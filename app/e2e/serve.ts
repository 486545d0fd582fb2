// Serves the built application for the browser journeys, and the sources
// through Vite's development server so that a journey can call the storage
// modules directly in the browser (e2e/harness.html).
import { preview, type PreviewServer, type ViteDevServer } from 'vite';
import { resolve } from 'node:path';
import type { AddressInfo } from 'node:net';
import type { TestProject } from 'vitest/node';

import { startDevServer } from './dev-server.mjs';

let server: PreviewServer | undefined;
let dev: ViteDevServer | undefined;

function portOf(address: string | AddressInfo | null | undefined): number {
  if (!address || typeof address === 'string') throw new Error('server has no port');
  return address.port;
}

export async function setup(project: TestProject): Promise<void> {
  const root = resolve(__dirname, '..');
  const configFile = resolve(__dirname, '../vite.config.ts');
  server = await preview({
    root,
    configFile,
    logLevel: 'warn',
    preview: { host: '127.0.0.1', port: 0, strictPort: false },
  });
  project.provide('baseUrl', `http://127.0.0.1:${portOf(server.httpServer.address())}/`);

  dev = await startDevServer();
  project.provide('devUrl', `http://127.0.0.1:${portOf(dev.httpServer?.address())}/`);
}

export async function teardown(): Promise<void> {
  await dev?.close();
  await server?.close();
}

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string;
    devUrl: string;
  }
}
