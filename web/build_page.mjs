// Puts the page together: page.html with its style, the zip library, the
// converter module and the page's script inlined, so that the one file opens
// from disk with nothing else to load.
//
//   node build_page.mjs --page DIR --module stavix-page.js --zip-library DIR --out stavix.html
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values: args } = parseArgs({
  options: {
    page: { type: 'string' },
    module: { type: 'string' },
    'zip-library': { type: 'string' },
    out: { type: 'string' },
  },
});
for (const name of ['page', 'module', 'zip-library', 'out']) {
  if (!args[name]) throw new Error(`build_page: --${name} is missing`);
}

const read = (path) => readFileSync(path, 'utf8');

// A script's text goes between <script> tags as it is; it must not end the
// element early.
function inlineScript(label, text) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`build_page: ${label} holds text that would end its <script> element`);
  return `<script>\n${text}\n</script>`;
}

const zipLicense = read(join(args['zip-library'], 'LICENSE')).trim();
const zipVersion = JSON.parse(read(join(args['zip-library'], 'package.json'))).version;
const scripts = [
  inlineScript('the zip library', `/* fflate ${zipVersion}\n${zipLicense.replace(/\*\//g, '* /')}\n*/\n` +
    read(join(args['zip-library'], 'umd', 'index.js'))),
  inlineScript('the converter module', read(args.module)),
  inlineScript('the page script', read(join(args.page, 'page.js'))),
].join('\n');

let html = read(join(args.page, 'page.html'));
const style = read(join(args.page, 'page.css'));
if (/<\/style/i.test(style)) throw new Error('build_page: the style holds text that would end its <style> element');
for (const [marker, text] of [['<!-- STYLE -->', `<style>\n${style}</style>`], ['<!-- SCRIPTS -->', scripts]]) {
  if (html.split(marker).length !== 2) throw new Error(`build_page: page.html must hold ${marker} once`);
  html = html.replace(marker, () => text);
}
writeFileSync(args.out, html);
