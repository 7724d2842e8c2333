// Every tune of the Nottingham collection, the examples and the failing tunes
// kept beside this test, and a number no file holds, through the page's
// WebAssembly converter under node and through the native stavix program:
// the same console text after the banner, exit status and NW bytes. The
// page's all-tunes conversion must give each tune's bytes too.
//
//   node same_results_as_stavix.mjs --web-build DIR --stavix PATH --source DIR
// Exits 77 (skipped) when the page has not been built, unless
// STAVIX_WEB_TESTS_REQUIRED is set.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

const { values: args } = parseArgs({
  options: { 'web-build': { type: 'string' }, stavix: { type: 'string' }, source: { type: 'string' } },
});
const modulePath = resolve(args['web-build'], 'stavix-page.js');
if (!existsSync(modulePath)) {
  const reason = `no page build in ${args['web-build']} (emcmake cmake -S . -B build-web && cmake --build build-web)`;
  console.log(process.env.STAVIX_WEB_TESTS_REQUIRED ? `FAILED: ${reason}` : `skipped: ${reason}`);
  process.exit(process.env.STAVIX_WEB_TESTS_REQUIRED ? 1 : 77);
}
const stavix = await createRequire(import.meta.url)(modulePath)();
const banner = Buffer.from(stavix.banner());

const abcFiles = ['tests/data/nottingham', 'examples', 'tests/web'].flatMap((sub) => {
  const dir = resolve(args.source, sub);
  return readdirSync(dir).filter((name) => name.endsWith('.abc')).sort().map((name) => join(dir, name));
});

const folder = mkdtempSync(join(tmpdir(), 'stavix-web-'));
const differences = [];
let tunes = 0;
let failures = 0;
try {
  for (const abcPath of abcFiles) {
    const abc = readFileSync(abcPath);
    const numbers = [...new Set(stavix.listTunes(abc).map((tune) => tune.number).filter((n) => n !== null))];
    if (numbers.length === 0) differences.push(`${abcPath}: no tune listed`);
    const missing = 65535;
    if (!numbers.includes(missing)) numbers.push(missing);
    const alone = new Map();
    for (const number of numbers) {
      ++tunes;
      const where = `${abcPath} X:${number}`;
      // The page names the file without a folder; stavix writes it in the current one.
      const output = `${number}.nw`;
      // After "--": a file named after a number below 0 ("-1.nw") is no option.
      const native = spawnSync(args.stavix, ['--', abcPath, output, String(number)], { cwd: folder });
      const nativeBytes = existsSync(join(folder, output)) ? readFileSync(join(folder, output)) : null;
      rmSync(join(folder, output), { force: true });
      const page = stavix.convertTune(abc, String(number), output);
      if (native.status !== 0) ++failures;
      if (page.status !== native.status) differences.push(`${where}: status ${page.status}, stavix ${native.status}`);
      if (!Buffer.concat([banner, Buffer.from(page.console)]).equals(native.stdout)) {
        differences.push(`${where}: console text differs:\n${Buffer.from(page.console)}\n-- stavix --\n${native.stdout}`);
      }
      if ((page.nw === null) !== (nativeBytes === null)) {
        differences.push(`${where}: ${page.nw ? 'a file' : 'no file'} from the page, ${nativeBytes ? 'a file' : 'no file'} from stavix`);
      } else if (page.nw && !Buffer.from(page.nw).equals(nativeBytes)) {
        differences.push(`${where}: NW bytes differ`);
      }
      if (number !== missing) alone.set(number, nativeBytes);
    }
    for (const tune of stavix.convertAllTunes(abc).tunes) {
      if (tune.number === null || !alone.has(tune.number) || tune.outcome === 'skipped') continue;
      const expected = alone.get(tune.number);
      if ((tune.outcome === 'converted') !== (expected !== null)) {
        differences.push(`${abcPath} X:${tune.number}: all tunes at once: ${tune.outcome}`);
      } else if (expected && !Buffer.from(tune.nw).equals(expected)) {
        differences.push(`${abcPath} X:${tune.number}: all tunes at once: NW bytes differ`);
      }
      alone.delete(tune.number);
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

for (const difference of differences.slice(0, 20)) console.log(difference);
console.log(`${abcFiles.length} files, ${tunes} conversions (${failures} fail in both): ${differences.length} differences`);
process.exit(differences.length === 0 && tunes > 0 ? 0 : 1);
