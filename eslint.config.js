// Lints the page: TypeScript, the rules of React hooks, and the direction of imports between its
// folders. data/ (the host channel and the dictionary) knows nothing of the page around it; app/
// (router, route table, search bus, hooks) builds on data/; views/ build on both. Only main.tsx
// and mountApp.tsx, which assemble the page, and the tests reach across freely.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import { defineConfig } from 'eslint/config';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const importsOf = (folders, why) => ({
  'no-restricted-imports': [
    'error',
    { patterns: [{ regex: `(^|/)(${folders.join('|')})/`, message: why }] },
  ],
});

export default defineConfig(
  { ignores: ['dist/', 'build/', 'node_modules/', 'tools/', 'host/', 'bench/'] },
  {
    files: ['page/**/*.{ts,tsx,mjs}'],
    extends: [js.configs.recommended, tseslint.configs.strict, reactHooks.configs.flat.recommended],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
  {
    // A test states what it expects to exist by asserting it.
    files: ['page/**/*.test.{ts,tsx}', 'page/tests/**', 'page/e2e/**'],
    rules: { '@typescript-eslint/no-non-null-assertion': 'off' },
  },
  {
    files: ['page/data/**/*.ts'],
    rules: importsOf(['app', 'views'], 'page/data builds on nothing else of the page.'),
  },
  {
    files: ['page/app/**/*.{ts,tsx}'],
    rules: importsOf(['views'], 'page/app builds on page/data only; views build on it.'),
  },
  {
    files: ['page/app/**/*.{ts,tsx}', 'page/views/**/*.{ts,tsx}'],
    ignores: ['**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: "MemberExpression[object.name='window'][property.name='yanhai']",
          message: 'Only page/data talks to the host.',
        },
      ],
    },
  },
);
