// Reads "tag<TAB>expression" lines on standard input and prints, per line, "1" when KaTeX renders the
// expression with throwOnError set and "0" when it refuses it.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
const require = createRequire(process.argv[2] + '/');
const katex = require('katex');
const lines = readFileSync(0, 'utf8').split('\n').filter((l) => l.length > 0);
for (const line of lines) {
  const expr = line.slice(line.indexOf('\t') + 1);
  let ok = '1';
  try {
    katex.renderToString(expr, { throwOnError: true, displayMode: false });
  } catch (e) {
    ok = '0';
  }
  console.log(ok);
}
