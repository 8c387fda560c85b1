// The linter's rules for the page's JavaScript, its tests and the web
// benchmark; run from the top of the tree by tests/web/lint.sh.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['**/node_modules/**', 'build*/**'] },
  js.configs.recommended,
  {
    files: ['hosts/web/page/*.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser } },
  },
  {
    files: ['hosts/web/page/game_worker.js', 'hosts/web/page/share_worker.js'],
    languageOptions: { globals: { ...globals.worker } },
  },
  {
    files: ['hosts/web/page/service_worker.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.serviceworker } },
  },
  {
    files: ['hosts/web/page/sound_worklet.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        AudioWorkletProcessor: 'readonly',
        registerProcessor: 'readonly',
        sampleRate: 'readonly',
        currentTime: 'readonly',
      },
    },
  },
  {
    files: ['tests/web/**/*.mjs', 'bench/*.mjs'],
    // Their page functions run in the browser.
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    rules: {
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', caughtErrors: 'none' }],
      eqeqeq: 'error',
      'prefer-const': 'error',
      'no-var': 'error',
    },
  },
];
