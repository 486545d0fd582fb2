import type { ViteDevServer } from 'vite';

export function startDevServer(): Promise<ViteDevServer>;
