// The house format of the page's JavaScript and its tests.
export default {
  printWidth: 100,
  singleQuote: true,
  trailingComma: 'all',
};
