// The built page in headless Chromium, opened from its file: load the example
// tunes, choose one by keyboard, check its console text and drawing against
// the native programs, save its NW file and every tune as a zip and compare
// the bytes with stavix's, show a failing tune's message, read a saved file
// back, fit a phone's width, and send no request anywhere.
//
//   node page_in_chromium.mjs --web-build DIR --stavix PATH --source DIR [--screenshot PNG]
// Exits 77 (skipped) when the page, the browser driver or Chromium is missing,
// unless STAVIX_WEB_TESTS_REQUIRED is set.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const { values: args } = parseArgs({
  options: {
    'web-build': { type: 'string' },
    stavix: { type: 'string' },
    source: { type: 'string' },
    screenshot: { type: 'string' },
  },
});
const webBuild = resolve(args['web-build']);
const pagePath = join(webBuild, 'stavix.html');
const npmFolder = join(webBuild, 'npm', 'node_modules');
const chromium = ['chromium', 'chromium-browser']
  .flatMap((name) => (process.env.PATH || '').split(delimiter).map((dir) => join(dir, name)))
  .find((path) => existsSync(path));

function skip(reason) {
  if (process.env.STAVIX_WEB_TESTS_REQUIRED) {
    console.log(`FAILED: ${reason}`);
    process.exit(1);
  }
  console.log(`skipped: ${reason}`);
  process.exit(77);
}
if (!existsSync(pagePath)) skip(`no page in ${webBuild} (emcmake cmake -S . -B build-web && cmake --build build-web)`);
if (!existsSync(join(npmFolder, 'puppeteer-core'))) skip(`no browser driver in ${npmFolder} (the page build installs it)`);
if (!chromium) skip('no chromium on PATH (Debian: apt-get install chromium)');

const requireFromBuild = createRequire(join(npmFolder, 'index.js'));
const puppeteer = requireFromBuild('puppeteer-core');
const { unzipSync } = requireFromBuild('fflate');

const failures = [];
function check(condition, what) {
  console.log(`${condition ? 'ok  ' : 'FAIL'} ${what}`);
  if (!condition) failures.push(what);
}

const work = mkdtempSync(join(tmpdir(), 'stavix-page-test-'));
const downloads = join(work, 'downloads');
const exampleFile = resolve(args.source, 'examples', 'tunes.abc');

// What stavix prints after its banner and the file it writes, run in the work folder.
function runStavix(abcPath, outputName, number) {
  const run = spawnSync(resolve(args.stavix), [abcPath, outputName, String(number)], { cwd: work });
  const file = join(work, outputName);
  const bytes = existsSync(file) ? readFileSync(file) : null;
  rmSync(file, { force: true });
  const stdout = run.stdout.toString('latin1');
  const banner = stdout.indexOf('-=-\n\n');
  return { status: run.status, console: stdout.slice(stdout.indexOf('\n', banner) + 2), bytes };
}

async function waitForDownload(name) {
  const path = join(downloads, name);
  for (let tries = 0; tries < 200; ++tries) {
    if (existsSync(path)) return readFileSync(path);
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error(`the download ${name} did not arrive; the folder holds ${readdirSync(downloads).join(', ')}`);
}

const countOf = (text, cls) => (text.match(new RegExp(`class="${cls}"`, 'g')) || []).length;

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: false,  // the flags below make it headless, as Chromium's own switch
  userDataDir: join(work, 'profile'),
  args: [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
  ],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  const sentAway = [];
  const pageErrors = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (/^(file|data|blob):/.test(request.url())) return request.continue();
    sentAway.push(request.url());
    return request.abort();
  });
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(message.text());
  });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  check(true, 'the page opens from its file and the converter starts');

  // The example file, through the file picker.
  await (await page.$('#abc-file')).uploadFile(exampleFile);
  await page.waitForFunction(() => document.querySelectorAll('#tune-list [role="option"]').length > 0);
  const rows = await page.$$eval('#tune-list [role="option"]', (options) =>
    options.map((row) => [...row.children].map((cell) => cell.textContent)));
  check(JSON.stringify(rows) === JSON.stringify([
    ['X:1', 'The Harbour Lights', '4/4', 'G'],
    ['X:2', 'Lantern Walk', '6/8', 'D'],
    ['X:3', 'Mill Pond Waltz', '3/4', 'F'],
    ['X:4', 'Short Hornpipe', 'C', 'Ador'],
  ]), `the tune list shows number, title, meter and key: ${JSON.stringify(rows)}`);

  if (args.screenshot) {
    await page.waitForFunction(() => document.querySelector('#nw-name').textContent === '1 The Harbour Lights.nw');
    await page.screenshot({ path: args.screenshot });
  }

  // The first tune is chosen on opening; the arrow key moves to the second.
  await page.focus('#tune-list');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.querySelector('#nw-name').textContent === '2 Lantern Walk.nw');
  const expected = runStavix(exampleFile, '2 Lantern Walk.nw', 2);
  const shownConsole = await page.$eval('#console', (pre) => pre.textContent);
  check(shownConsole === expected.console, 'the console text is the program\'s, without its banner');
  if (shownConsole !== expected.console) console.log(`page:\n${shownConsole}\nstavix:\n${expected.console}`);

  const drawn = await page.$eval('#page-drawing svg', (svg) => ({
    heads: svg.querySelectorAll('.note-head').length,
    staves: svg.querySelectorAll('.staff').length,
    texts: [...svg.querySelectorAll('text')].map((text) => text.textContent).join(' '),
  }));
  writeFileSync(join(work, 'tune2.nw'), expected.bytes);
  spawnSync(join(resolve(args.stavix), '..', 'nw2svg'), [join(work, 'tune2.nw'), join(work, 'tune2.svg')]);
  const nativeSvg = readFileSync(join(work, 'tune2.svg'), 'utf8');
  check(drawn.heads > 0 && drawn.heads === countOf(nativeSvg, 'note-head') && drawn.staves === countOf(nativeSvg, 'staff'),
    `the drawing has nw2svg's ${drawn.heads} note heads and ${drawn.staves} staves`);
  check(drawn.texts.includes('Lantern'), 'the drawing shows the title');

  // Saving: Enter in the list saves the chosen tune, as the button does.
  await page.keyboard.press('Enter');
  const saved = await waitForDownload('2 Lantern Walk.nw');
  check(saved.equals(expected.bytes), 'the saved NW file has stavix\'s bytes');

  // The filter.
  await page.type('#filter', 'waltz');
  const filtered = await page.$$eval('#tune-list [role="option"] .title', (titles) => titles.map((t) => t.textContent));
  check(JSON.stringify(filtered) === '["Mill Pond Waltz"]', `the filter leaves ${JSON.stringify(filtered)}`);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#nw-name').textContent === '3 Mill Pond Waltz.nw');
  check(true, 'Enter in the filter chooses the first tune it leaves');

  // The console text is folded away until asked for.
  const folded = await page.$eval('#console-part', (part) => part.tagName === 'DETAILS' && !part.open && !part.hidden);
  check(folded, 'the console text is folded away by default');
  await page.click('#console-part summary');
  check(await page.$eval('#console-part', (part) => part.open), 'a click on its heading unfolds it');

  // The print button prints the drawing, and the paper gets the drawing alone.
  await page.evaluate(() => {
    window.printedTimes = 0;
    window.print = () => { window.printedTimes += 1; };
  });
  await page.click('#print-drawing');
  check(await page.evaluate(() => window.printedTimes) === 1, 'the print button prints');
  await page.emulateMediaType('print');
  const printed = await page.evaluate(() => ({
    drawing: getComputedStyle(document.querySelector('#page-drawing svg')).visibility,
    list: getComputedStyle(document.querySelector('#tune-list')).visibility,
    console: getComputedStyle(document.querySelector('#console')).visibility,
  }));
  await page.emulateMediaType(null);
  check(printed.drawing === 'visible' && printed.list === 'hidden' && printed.console === 'hidden',
    `on paper the drawing alone: ${JSON.stringify(printed)}`);

  // Every tune as one zip.
  await page.click('#save-all');
  const zip = unzipSync(new Uint8Array(await waitForDownload('tunes NW files.zip')));
  const names = Object.keys(zip).sort();
  check(JSON.stringify(names) === JSON.stringify(
    ['1 The Harbour Lights.nw', '2 Lantern Walk.nw', '3 Mill Pond Waltz.nw', '4 Short Hornpipe.nw']),
  `the zip holds one NW file per tune: ${names.join(', ')}`);
  const sameBytes = names.every((name) =>
    Buffer.from(zip[name]).equals(runStavix(exampleFile, name, Number.parseInt(name, 10)).bytes));
  check(sameBytes, 'every file in the zip has stavix\'s bytes');
  const summary = await page.$eval('#save-all-report', (report) => report.textContent);
  check(summary.includes('4 tunes: 4 converted, 0 failed, 0 skipped.'), `the zip's summary: ${summary}`);

  // A repeated X: number and a five-digit one: each tune is saved as itself,
  // the second X:1 as 1-2, from its own X: line as stavix-all converts it;
  // the number stands clear of the title; the filter reads the R: field.
  const repeatedFile = resolve(args.source, 'tests', 'web', 'repeated-numbers-and-rhythms.abc');
  await (await page.$('#abc-file')).uploadFile(repeatedFile);
  await page.waitForFunction(() => document.querySelector('#abc-status').textContent.startsWith('repeated-numbers'));
  const fiveDigits = await page.$eval('#tune-list [role="option"]:nth-child(2)', (row) => {
    const number = row.querySelector('.number');
    return { text: number.textContent, cut: number.scrollWidth > number.clientWidth,
      apart: number.getBoundingClientRect().right <= row.querySelector('.title').getBoundingClientRect().left };
  });
  check(fiveDigits.text === 'X:12345' && !fiveDigits.cut && fiveDigits.apart,
    `a five-digit number is whole and clear of its title: ${JSON.stringify(fiveDigits)}`);
  await page.$eval('#filter', (input) => { input.value = ''; });
  await page.type('#filter', 'hornpipe');
  const byRhythm = await page.$$eval('#tune-list [role="option"] .title', (titles) => titles.map((t) => t.textContent));
  check(JSON.stringify(byRhythm) === '["Again"]', `the filter reads the rhythm: ${JSON.stringify(byRhythm)}`);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#nw-name').textContent === '1-2 Again.nw');
  const repeatedText = readFileSync(repeatedFile, 'latin1');
  writeFileSync(join(work, 'from-again.abc'), repeatedText.slice(repeatedText.lastIndexOf('X:1')), 'latin1');
  const again = runStavix(join(work, 'from-again.abc'), 'again.nw', 1);
  await page.click('#save-nw');
  check((await waitForDownload('1-2 Again.nw')).equals(again.bytes),
    'the second tune numbered 1 is saved as itself, with the bytes of stavix on the text from its X: line');
  const againStatus = await page.$eval('#result-status', (p) => p.textContent);
  check(againStatus.includes('X:1 came first on line 3: this is tune 2 with that number'), `its note: ${againStatus}`);
  await page.click('#save-all');
  const repeatedZip = unzipSync(new Uint8Array(await waitForDownload('repeated-numbers-and-rhythms NW files.zip')));
  const repeatedNames = Object.keys(repeatedZip).sort();
  check(JSON.stringify(repeatedNames) === JSON.stringify(['1 Kesh.nw', '1-2 Again.nw', '12345 Long Number Reel.nw']) &&
    Buffer.from(repeatedZip['1-2 Again.nw']).equals(again.bytes) &&
    Buffer.from(repeatedZip['1 Kesh.nw']).equals(runStavix(repeatedFile, 'kesh.nw', 1).bytes),
  `the zip holds every tune, the repeated number's as itself: ${repeatedNames.join(', ')}`);
  const repeatedSummary = await page.$eval('#save-all-report', (report) => report.textContent);
  check(repeatedSummary.includes('3 tunes: 3 converted, 0 failed, 0 skipped. 1 tune repeats an earlier X: number') &&
    repeatedSummary.includes('X:1 (line 17) "Again" saved as 1-2.nw: X:1 came first on line 3'),
  `the zip's report names the repeated tune: ${repeatedSummary}`);
  await page.$eval('#filter', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });

  // Text blocks and large numbers: the list holds the tunes stavix finds by
  // their numbers as written, each converted for its own number only.
  const oddFile = resolve(args.source, 'tests', 'web', 'text-blocks-and-large-numbers.abc');
  await (await page.$('#abc-file')).uploadFile(oddFile);
  await page.waitForFunction(() => document.querySelector('#abc-status').textContent.startsWith('text-blocks'));
  const oddRows = await page.$$eval('#tune-list [role="option"]', (options) =>
    options.map((row) => [...row.children].map((cell) => cell.textContent)));
  check(JSON.stringify(oddRows) === JSON.stringify([
    ['X:65537', 'Far Away', '', 'G'],
    ['X:1', 'Harbour Lights', '4/4', 'G'],
    ['X:-1', 'Below Nought', '', 'C'],
    ['X:2', 'Lantern Walk', '6/8', 'D'],
  ]), `lines of text blocks start no tune, numbers show as written: ${JSON.stringify(oddRows)}`);
  await page.waitForFunction(() => document.querySelector('#nw-name').textContent === '65537 Far Away.nw');
  await page.focus('#tune-list');
  await page.keyboard.press('Enter');
  check((await waitForDownload('65537 Far Away.nw')).equals(runStavix(oddFile, '65537 Far Away.nw', 65537).bytes),
    'X:65537 is converted as stavix converts it, never as X:1');
  await page.focus('#tune-list');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.querySelector('#nw-name').textContent === '1 Harbour Lights.nw');
  await page.keyboard.press('Enter');
  check((await waitForDownload('1 Harbour Lights.nw')).equals(runStavix(oddFile, '1 Harbour Lights.nw', 1).bytes),
    'the tune with X: in its text block has stavix\'s bytes, the music after the block too');
  await page.click('#save-all');
  const oddZip = unzipSync(new Uint8Array(await waitForDownload('text-blocks-and-large-numbers NW files.zip')));
  const oddNames = Object.keys(oddZip).sort();
  check(JSON.stringify(oddNames) === JSON.stringify(['1 Harbour Lights.nw', '2 Lantern Walk.nw', '65537 Far Away.nw']) &&
    oddNames.every((name) => Buffer.from(oddZip[name]).equals(runStavix(oddFile, name, Number.parseInt(name, 10)).bytes)),
  `the zip holds the three tunes stavix finds, with its bytes: ${oddNames.join(', ')}`);
  const oddSummary = await page.$eval('#save-all-report', (report) => report.textContent);
  check(oddSummary.includes('4 tunes: 3 converted, 1 failed, 0 skipped.') &&
    oddSummary.includes('X:-1 (line 24) "Below Nought" failed: No reference found for song #-1.'),
  `the zip's report: ${oddSummary}`);

  // A failing tune, pasted: its message in words.
  await page.click('#paste summary');
  await page.type('#abc-text', 'X:5\nT:Thirds\nL:1/3\nK:C\nCDE|\n');
  await page.click('#use-text');
  await page.waitForFunction(() => !document.querySelector('#result-error').hidden);
  const error = await page.$eval('#result-error', (p) => p.textContent);
  check(error === 'This tune cannot be converted: Invalid note length: "1/3"', `a failing tune shows: ${error}`);
  check(await page.$eval('#save-nw', (button) => button.disabled), 'a failing tune leaves nothing to save');

  // A file dropped on the page reads as one opened with the button.
  await page.evaluate((bytes) => {
    const dropped = new DataTransfer();
    dropped.items.add(new File([new Uint8Array(bytes)], 'dropped.abc'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
  }, [...readFileSync(exampleFile)]);
  await page.waitForFunction(() => document.querySelector('#abc-status').textContent.startsWith('dropped.abc'));
  const dropStatus = await page.$eval('#abc-status', (p) => p.textContent);
  check(dropStatus === 'dropped.abc: 872 bytes, 4 tunes.', `a dropped file: ${dropStatus}`);

  // A large file lists a part at a time: its progress shows, and Cancel keeps
  // the tunes of the file before.
  const before = await page.$$eval('#tune-list [role="option"]', (options) => options.length);
  const tuneText = readFileSync(exampleFile, 'latin1');
  let large = '';
  for (let copy = 0; large.length < 60e6; ++copy) large += tuneText;
  writeFileSync(join(work, 'large.abc'), large, 'latin1');
  await (await page.$('#abc-file')).uploadFile(join(work, 'large.abc'));
  await page.waitForFunction(() => !document.querySelector('#abc-progress').hidden, { polling: 10 });
  await page.$eval('#abc-cancel', (button) => button.click());
  await page.waitForFunction(() => document.querySelector('#abc-progress').hidden);
  const cancelled = await page.$eval('#abc-status', (p) => p.textContent);
  const after = await page.$$eval('#tune-list [role="option"]', (options) => options.length);
  check(cancelled.startsWith('Listing cancelled') && after === before,
    `a listing in progress is cancelled and the tunes before stay: ${cancelled} (${after} rows)`);

  // A title cut to make a file name never splits a character.
  await page.$eval('#abc-text', (area) => { area.value = ''; });
  await page.type('#abc-text', `X:7\nT:${'a'.repeat(79)}\u{1F3B5}b\nK:C\nC|\n`);
  await page.click('#use-text');
  await page.waitForFunction(() => document.querySelector('#nw-name').textContent.startsWith('7 '));
  const cutName = await page.$eval('#nw-name', (span) => span.textContent);
  check(cutName === `7 ${'a'.repeat(79)}\u{1F3B5}.nw`, `a title cut at a character beyond 16 bits keeps it whole: ${cutName}`);

  // The saved file read back.
  await (await page.$('#nw-file')).uploadFile(join(downloads, '2 Lantern Walk.nw'));
  await page.waitForFunction(() => document.querySelector('#check-status').textContent !== '');
  const checked = await page.$eval('#check-status', (p) => p.textContent);
  check(checked === '2 Lantern Walk.nw: sound NW file', `the saved file read back: ${checked}`);
  check(await page.$eval('#check-drawing', (div) => div.querySelectorAll('svg .note-head').length) === drawn.heads,
    'the file read back is drawn with the same note heads');
  writeFileSync(join(work, 'not-a-file.nw'), 'X:1\n');
  await (await page.$('#nw-file')).uploadFile(join(work, 'not-a-file.nw'));
  await page.waitForFunction(() => document.querySelector('#check-status').textContent.startsWith('not-a-file'));
  const refused = await page.$eval('#check-status', (p) => p.textContent);
  check(/^not-a-file\.nw cannot be read as an NW file: .+/.test(refused), `a file that is no NW file: ${refused}`);

  // A sound file whose page is too large to draw: nw2svg's line instead of the
  // drawing, and still the check and the records. Made from the records of a
  // one-note file: 255 staves of 255 note heads far above their staves.
  const one = runStavix(exampleFile, 'one.nw', 1).bytes;
  const record = (k) => Buffer.from(one.subarray(22 * k, 22 * k + 22));
  const noteRecord = [...Array(one.length / 22).keys()].map(record).find((r) => r[6] === 25 && r[7] === 5);
  const huge = [Buffer.from(record(0))];
  huge[0][0] = 255;
  for (let staff = 1; staff <= 255; ++staff) {
    const staffRecord = record(1);
    staffRecord.writeUInt16LE(75, 0);
    staffRecord[7] = 255;
    staffRecord.writeUInt16LE(960, 10);
    huge.push(staffRecord);
  }
  for (let staff = 1; staff <= 255; ++staff) {
    for (let index = 1; index <= 255; ++index) {
      const note = Buffer.from(noteRecord);
      note[0] = staff;
      note[1] = index;
      note.writeUInt16LE(70 + 3 * index, 2);
      note.writeInt16LE(-32768, 4);
      huge.push(note);
    }
  }
  writeFileSync(join(work, 'huge.nw'), Buffer.concat(huge));
  const drawn2 = spawnSync(join(resolve(args.stavix), '..', 'nw2svg'), [join(work, 'huge.nw'), join(work, 'huge.svg')], { cwd: work });
  const refusal = drawn2.stderr.toString().trim();
  check(/^nw2svg: .*huge\.nw: its drawing would take more than/.test(refusal), `nw2svg refuses to draw huge.nw: ${refusal}`);
  await (await page.$('#nw-file')).uploadFile(join(work, 'huge.nw'));
  await page.waitForFunction(() => document.querySelector('#check-status').textContent.startsWith('huge.nw'));
  const hugeCheck = await page.evaluate(() => ({
    status: document.querySelector('#check-status').textContent,
    error: document.querySelector('#check-drawing-error').hidden ? '' : document.querySelector('#check-drawing-error').textContent,
    drawings: document.querySelectorAll('#check-drawing svg').length,
    problems: document.querySelectorAll('#check-problems li').length,
    records: !document.querySelector('#check-records').hidden && document.querySelector('#check-dump').textContent,
  }));
  check(hugeCheck.problems > 0 && hugeCheck.status === `huge.nw: ${hugeCheck.problems} problems`,
    `a page too large to draw is still checked: ${hugeCheck.status}`);
  check(hugeCheck.error === `huge.nw: ${refusal.slice(refusal.indexOf('huge.nw: ') + 'huge.nw: '.length)}` &&
    hugeCheck.drawings === 0, `nw2svg's line instead of the drawing: ${hugeCheck.error}`);
  check(typeof hugeCheck.records === 'string' && hugeCheck.records.startsWith('NW file: 255 staves'),
    'its records are still shown');

  // A phone's width, in a page of its own: one column, nothing wider than the screen.
  const phone = await browser.newPage();
  await phone.setRequestInterception(true);
  phone.on('request', (request) => {
    if (/^(file|data|blob):/.test(request.url())) return request.continue();
    sentAway.push(request.url());
    return request.abort();
  });
  await phone.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await phone.goto(pathToFileURL(pagePath).href);
  await phone.waitForSelector('body[data-ready="true"]');
  await (await phone.$('#abc-file')).uploadFile(exampleFile);
  await phone.waitForFunction(() => document.querySelector('#nw-name').textContent === '1 The Harbour Lights.nw');
  const layout = await phone.evaluate(() => ({
    overflow: document.documentElement.scrollWidth - window.innerWidth,
    oneColumn: document.querySelector('#tunes-section').getBoundingClientRect().left ===
      document.querySelector('#result-section').getBoundingClientRect().left,
  }));
  if (process.env.STAVIX_PHONE_SCREENSHOT) await phone.screenshot({ path: process.env.STAVIX_PHONE_SCREENSHOT, fullPage: true });
  check(layout.overflow <= 0 && layout.oneColumn,
    `at a phone's width the sections stand in one column and nothing sticks out (${layout.overflow} px)`);
  // A tapped tune brings its result into view, its drawing as wide as the screen at most.
  await phone.evaluate(() => window.scrollTo(0, 0));
  await phone.tap('#tune-list [role="option"]:nth-child(3)');
  await phone.waitForFunction(() => document.querySelector('#nw-name').textContent === '3 Mill Pond Waltz.nw');
  await new Promise((done) => setTimeout(done, 300));
  const tapped = await phone.evaluate(() => {
    const result = document.querySelector('#result-section').getBoundingClientRect();
    const drawing = document.querySelector('#page-drawing');
    return { top: result.top, height: window.innerHeight, svg: drawing.querySelector('svg').getBoundingClientRect().width,
      box: drawing.clientWidth, overflow: document.documentElement.scrollWidth - window.innerWidth };
  });
  check(tapped.top >= 0 && tapped.top < tapped.height / 2 && tapped.svg <= tapped.box + 0.5 && tapped.overflow <= 0,
    `a tapped tune shows its result in view, the drawing within the width: ${JSON.stringify(tapped)}`);

  check(sentAway.length === 0, `no request left the page${sentAway.length ? `: ${sentAway.join(', ')}` : ''}`);
  check(pageErrors.length === 0, `no script error${pageErrors.length ? `: ${pageErrors.join('; ')}` : ''}`);
} catch (error) {
  failures.push(String(error && error.stack ? error.stack : error));
  console.log(`FAIL ${error && error.stack ? error.stack : error}`);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(failures.length === 0 ? 'the page passed every check' : `${failures.length} checks failed`);
process.exit(failures.length === 0 ? 0 : 1);
