// Preloaded into the linter's process (node --require): every
// require('typescript') there loads the compiler version typescript-eslint
// supports, the one beside this file. Helpers such as ts-api-utils accept any
// compiler version, so npm hoists them next to the application's own compiler,
// which they cannot use.
const Module = require('node:module');

const typescript = require.resolve('typescript', { paths: [__dirname] });
const resolveFilename = Module._resolveFilename;
Module._resolveFilename = function resolveTypescriptForLint(request, ...rest) {
  return resolveFilename.call(this, request === 'typescript' ? typescript : request, ...rest);
};
