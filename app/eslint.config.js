// Lint rules of the front end. Formatting is Prettier's business
// (.prettierrc.json); these rules look for faults. Run with `npm run lint`,
// which preloads the compiler version typescript-eslint parses with.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'ziridarivo-lint';

export default tseslint.config(
  { ignores: ['dist/', 'generated/', 'lint/node_modules/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    plugins: { 'react-hooks': reactHooks },
    rules: {
      // The rules of hooks proper. The plugin's other recommended rules
      // (refs, immutability, purity, use-memo, set-state-in-effect...) check
      // what the React Compiler can memoise; the application is not built
      // with it, and its render-time caches held in refs are deliberate.
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  {
    rules: {
      // `const { width, height, ...rest } = node` drops fields on purpose.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  {
    languageOptions: {
      ecmaVersion: 2022,
      globals: { ...globals.browser },
    },
  },
  {
    // Browser journeys, benchmarks and seeding scripts run in Node.
    files: ['e2e/**', '**/*.mjs', '**/*.cjs', 'vite.config.ts', 'notices/vitePlugin.ts', 'eslint.config.js', 'lint/**'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    files: ['**/*.cjs'],
    languageOptions: { sourceType: 'commonjs' },
    rules: { '@typescript-eslint/no-require-imports': 'off' },
  },
);
