// How long the page takes, in headless Chromium, to list the tunes of large
// ABC files (the Nottingham collection renumbered and repeated up to each
// size), from the file chosen to the tune list shown with the first tune
// converted. Prints one line per size.
//
//   node bench/page_listing.mjs [--web-build DIR] [--sizes 50,200]   (sizes in MB)
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const source = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { values: args } = parseArgs({
  options: { 'web-build': { type: 'string', default: join(source, 'build-web') }, sizes: { type: 'string', default: '50,200' } },
});
const webBuild = resolve(args['web-build']);
const puppeteer = createRequire(join(webBuild, 'npm', 'node_modules', 'index.js'))('puppeteer-core');
const chromium = ['chromium', 'chromium-browser']
  .flatMap((name) => (process.env.PATH || '').split(delimiter).map((dir) => join(dir, name)))
  .find((path) => existsSync(path));

const corpus = join(source, 'tests', 'data', 'nottingham');
const tunes = readdirSync(corpus).filter((name) => name.endsWith('.abc')).map((name) => readFileSync(join(corpus, name), 'latin1')).join('\n');
const work = mkdtempSync(join(tmpdir(), 'stavix-page-bench-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: false,
  args: ['--headless', '--disable-gpu', '--no-first-run', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
  for (const megabytes of args.sizes.split(',').map(Number)) {
    let text = '';
    let number = 0;
    while (text.length < megabytes * 1e6) text += tunes.replace(/^X:.*$/gm, () => `X:${(number++ % 65535) + 1}`);
    const file = join(work, `${megabytes}mb.abc`);
    writeFileSync(file, text.slice(0, megabytes * 1e6), 'latin1');
    const page = await browser.newPage();
    await page.goto(pathToFileURL(join(webBuild, 'stavix.html')).href);
    await page.waitForSelector('body[data-ready="true"]');
    const started = performance.now();
    await (await page.$('#abc-file')).uploadFile(file);
    await page.waitForFunction(() => / tunes\.$/.test(document.querySelector('#abc-status').textContent) &&
      document.querySelector('#nw-name').textContent !== '', { timeout: 600000, polling: 100 });
    const seconds = (performance.now() - started) / 1000;
    const status = await page.$eval('#abc-status', (p) => p.textContent);
    console.log(`${megabytes} MB: ${seconds.toFixed(1)} s (${status})`);
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
