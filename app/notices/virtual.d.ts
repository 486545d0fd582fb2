// The notices list, generated while the front end is built (notices/vitePlugin.ts).
declare module 'virtual:third-party-notices' {
  const notices: readonly import('./types').Notice[];
  export default notices;
}
