// typescript-eslint reads sources through the TypeScript compiler's JavaScript
// interface, which the application's own compiler (a native build) no longer
// ships. It lives in this package beside the compiler version it supports;
// run ESLint with typescript-for-lint.cjs preloaded (npm run lint).
export { default } from 'typescript-eslint';
