// The page's behaviour: reading the ABC file, the tune list and its filter,
// converting the chosen tune, saving one NW file or all of them as a zip, and
// reading an NW file back. Every conversion is the converter's own, compiled
// to WebAssembly (createStavix); the zip is written by fflate.
'use strict';

(function () {
  const byId = (id) => document.getElementById(id);
  const ui = {
    abcFile: byId('abc-file'),
    dropZone: byId('drop-zone'),
    abcText: byId('abc-text'),
    useText: byId('use-text'),
    abcStatus: byId('abc-status'),
    abcProgress: byId('abc-progress'),
    abcProgressBar: byId('abc-progress-bar'),
    abcCancel: byId('abc-cancel'),
    filter: byId('filter'),
    tuneCount: byId('tune-count'),
    tuneList: byId('tune-list'),
    saveAll: byId('save-all'),
    saveAllReport: byId('save-all-report'),
    resultStatus: byId('result-status'),
    resultError: byId('result-error'),
    saveNw: byId('save-nw'),
    printDrawing: byId('print-drawing'),
    resultSection: byId('result-section'),
    nwName: byId('nw-name'),
    consolePart: byId('console-part'),
    console: byId('console'),
    drawingPart: byId('drawing-part'),
    pageDrawing: byId('page-drawing'),
    nwFile: byId('nw-file'),
    checkStatus: byId('check-status'),
    checkProblems: byId('check-problems'),
    checkDrawing: byId('check-drawing'),
    checkDrawingError: byId('check-drawing-error'),
    checkRecords: byId('check-records'),
    checkDump: byId('check-dump'),
  };

  const state = {
    stavix: null,     // the converter, once loaded
    abc: null,        // the ABC file's bytes
    abcName: '',      // its name, or '' for pasted text
    tunes: [],        // every X: line, as listTunes gives them, with the fields below added
    shown: [],        // the tunes the filter lets through
    chosen: null,     // the chosen tune
    nw: null,         // the NW bytes of the chosen tune, and their file name
    nwName: '',
    listing: null,    // the listing under way: { cancelled }
    rowsFrom: 0,      // the first of the shown tunes that has a row in the list
  };

  // The list holds rows for this many of the shown tunes at a time, around
  // the chosen one: a collection of hundreds of thousands of tunes lists at once.
  const rowsAtOnce = 500;

  // Texts come as the file's bytes: UTF-8 when they are valid UTF-8, else the
  // Windows Latin-1 that older ABC files use.
  const utf8 = new TextDecoder('utf-8', { fatal: true });
  const latin1 = new TextDecoder('windows-1252');
  function decodeText(bytes) {
    try {
      return utf8.decode(bytes);
    } catch (_) {
      return latin1.decode(bytes);
    }
  }

  // "12 The Kesh.nw": the X: number and the title, without the characters
  // that desktop systems refuse in file names, cut to 80 characters (never
  // inside one: a character beyond the 16-bit ones counts as one).
  function nwFileName(number, title, ordinal = 1) {
    const cleaned = Array.from(title
      .replace(/[\u0000-\u001f\u007f<>:"/\\|?*]+/g, ' ')
      .replace(/\s+/g, ' ')
      .trim())
      .slice(0, 80)
      .join('')
      .replace(/[ .]+$/, '');
    // The second tune numbered 12 is "12-2 …", as stavix-all names its file.
    const x = ordinal > 1 ? `${number}-${ordinal}` : `${number}`;
    return cleaned ? `${x} ${cleaned}.nw` : `${x}.nw`;
  }

  function setError(element, text) {
    element.textContent = text;
    element.hidden = !text;
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // The drawing is the converter's own SVG document, which escapes every text
  // it holds; it is parsed as SVG, never as HTML.
  function showDrawing(container, svgText) {
    container.replaceChildren();
    if (!svgText) return;
    const svg = new DOMParser().parseFromString(svgText, 'image/svg+xml').documentElement;
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', 'The page of the NW file');
    container.appendChild(document.importNode(svg, true));
  }

  function describeFailure(error) {
    return error && error.message ? error.message : String(error);
  }

  // ---- the ABC file --------------------------------------------------------

  function readFile(file) {
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(new Uint8Array(reader.result));
      reader.onerror = () => reject(reader.error || new Error('the browser gave no reason'));
      reader.readAsArrayBuffer(file);
    });
  }

  // The converter holds the whole file in its memory, which the browser keeps
  // under a few gigabytes; no ABC collection comes near this.
  const largestFile = 256 * 1024 * 1024;
  function tooLarge(file, status) {
    if (file.size <= largestFile) return false;
    status.textContent = `${file.name} is ${Math.round(file.size / (1024 * 1024))} MB: ` +
      `this page reads files of up to ${largestFile / (1024 * 1024)} MB.`;
    return true;
  }

  async function openFile(file) {
    if (/\.nw$/i.test(file.name)) return checkNwFile(file);
    if (tooLarge(file, ui.abcStatus)) return;
    ui.abcStatus.textContent = `Reading ${file.name}…`;
    let bytes;
    try {
      bytes = await readFile(file);
    } catch (error) {
      ui.abcStatus.textContent = `${file.name} could not be read: ${describeFailure(error)}.`;
      return;
    }
    useAbc(bytes, file.name);
  }

  // The titles, meters and keys of a part of the list, each ended by a line
  // feed: all at once when they are UTF-8, else one by one.
  function decodeFields(bytes, count) {
    try {
      return utf8.decode(bytes).split('\n', count);
    } catch (_) {
      const fields = [];
      for (let start = 0; fields.length < count;) {
        const end = bytes.indexOf(10, start);
        fields.push(decodeText(bytes.subarray(start, end)));
        start = end + 1;
      }
      return fields;
    }
  }

  const pause = () => new Promise((resume) => setTimeout(resume, 0));

  // Lists the tunes a part at a time, showing how far it has come; null when
  // the listing was cancelled or another took its place.
  async function listTunes(bytes, source) {
    const listing = { cancelled: false };
    if (state.listing) state.listing.cancelled = true;
    state.listing = listing;
    const lister = new state.stavix.TuneLister(bytes);
    const tunes = [];
    const firstLine = new Map();  // X: number -> line of its first tune
    const count = new Map();      // X: number -> tunes with it so far
    let lastShown = performance.now();
    try {
      for (;;) {
        const part = lister.next(20000);
        const fields = decodeFields(part.texts, 4 * part.lines.length);
        for (let k = 0; k < part.lines.length; ++k) {
          const number = Number.isNaN(part.numbers[k]) ? null : part.numbers[k];
          const entry = {
            index: tunes.length,
            line: part.lines[k],
            number,
            title: fields[4 * k],
            meter: fields[4 * k + 1],
            key: fields[4 * k + 2],
            rhythm: fields[4 * k + 3],
            firstLine: null,  // for a repeated number: the line of the first tune with it
            ordinal: 1,       // 2 for the second tune with its number, …
          };
          if (number !== null) {
            if (firstLine.has(number)) entry.firstLine = firstLine.get(number);
            else firstLine.set(number, entry.line);
            entry.ordinal = (count.get(number) || 0) + 1;
            count.set(number, entry.ordinal);
          }
          entry.searchText =
            `${number ?? ''} ${entry.title} ${entry.meter} ${entry.key} ${entry.rhythm}`.toLowerCase();
          tunes.push(entry);
        }
        if (part.done) return tunes;
        if (performance.now() - lastShown > 100) {
          // Long work: its progress, and a chance to cancel it.
          ui.abcProgress.hidden = false;
          ui.abcProgressBar.value = part.bytesRead / part.size;
          ui.abcStatus.textContent = `Listing the tunes of ${source}: ${tunes.length.toLocaleString('en')} so far…`;
          await pause();
          lastShown = performance.now();
          if (listing.cancelled) return null;
        }
      }
    } finally {
      lister.delete();
      if (state.listing === listing) {
        state.listing = null;
        ui.abcProgress.hidden = true;
      }
    }
  }

  ui.abcCancel.addEventListener('click', () => {
    if (!state.listing) return;
    state.listing.cancelled = true;
    ui.abcStatus.textContent = state.abc
      ? 'Listing cancelled: the tunes of the file before are still here.'
      : 'Listing cancelled.';
  });

  async function useAbc(bytes, name) {
    const source = name || 'the pasted text';
    let tunes;
    try {
      tunes = await listTunes(bytes, source);
    } catch (error) {
      ui.abcStatus.textContent = `The converter could not read this text: ${describeFailure(error)}.`;
      return;
    }
    if (!tunes) return;
    state.abc = bytes;
    state.abcName = name;
    state.tunes = tunes;
    const size = bytes.length === 1 ? '1 byte' : `${bytes.length.toLocaleString('en')} bytes`;
    ui.abcStatus.textContent = state.tunes.length
      ? `${source}: ${size}, ${state.tunes.length === 1 ? '1 tune' : `${state.tunes.length} tunes`}.`
      : `No tune in ${source}: an ABC tune starts with an X: line, such as “X:1”.`;
    ui.filter.disabled = state.tunes.length === 0;
    ui.saveAll.disabled = state.tunes.length === 0;
    ui.saveAllReport.replaceChildren();
    state.chosen = null;
    ui.filter.value = '';  // a filter typed for the last file would hide this one's tunes
    showTunes();
    const first = state.shown.find((tune) => tune.number !== null);
    if (first) choose(first);
    else clearResult('Choose a tune to convert it.');
  }

  // ---- the tune list -------------------------------------------------------

  function optionId(tune) {
    return `tune-${tune.index}`;
  }

  function showTunes() {
    const words = ui.filter.value.trim().toLowerCase().split(/\s+/).filter(Boolean);
    state.shown = words.length
      ? state.tunes.filter((tune) => words.every((word) => tune.searchText.includes(word)))
      : state.tunes;
    const at = state.chosen ? state.shown.indexOf(state.chosen) : -1;
    showRows(at < 0 ? 0 : at);
    const total = state.tunes.length;
    const matching = words.length ? `${state.shown.length} of ${total} tunes match.` : '';
    const held = state.shown.length > rowsAtOnce
      ? ` The list holds ${rowsAtOnce} of them at a time: the arrow keys and the filter reach the others.`
      : '';
    ui.tuneCount.textContent = total === 0 ? '' : (matching + held).trim();
  }

  // Rows for the shown tunes from about `around` on, a window of them.
  function showRows(around) {
    state.rowsFrom = Math.max(0, Math.min(around - rowsAtOnce / 2, state.shown.length - rowsAtOnce));
    const rows = document.createDocumentFragment();
    for (const tune of state.shown.slice(state.rowsFrom, state.rowsFrom + rowsAtOnce)) {
      const row = document.createElement('div');
      row.className = 'tune';
      row.id = optionId(tune);
      row.setAttribute('role', 'option');
      row.setAttribute('aria-selected', String(tune === state.chosen));
      row.dataset.index = String(tune.index);
      const cells = [
        ['number', tune.number === null ? 'X: ?' : `X:${tune.number}`],
        ['title', tune.title || '(no title)'],
        ['meter', tune.meter],
        ['key', tune.key],
      ];
      for (const [name, text] of cells) {
        const cell = document.createElement('span');
        cell.className = name;
        cell.textContent = text;
        if (name === 'number') cell.title = text;  // a number too long for its column is cut with an ellipsis
        row.appendChild(cell);
      }
      if (tune.number === null || tune.firstLine !== null) row.classList.add('note');
      rows.appendChild(row);
    }
    ui.tuneList.replaceChildren(rows);
    if (state.chosen && byId(optionId(state.chosen))) {
      ui.tuneList.setAttribute('aria-activedescendant', optionId(state.chosen));
    } else {
      ui.tuneList.removeAttribute('aria-activedescendant');
    }
  }

  function markChosen(tune) {
    for (const row of ui.tuneList.querySelectorAll('[aria-selected="true"]')) row.setAttribute('aria-selected', 'false');
    if (!byId(optionId(tune)) && state.shown.includes(tune)) showRows(state.shown.indexOf(tune));
    const row = byId(optionId(tune));
    if (row) {
      row.setAttribute('aria-selected', 'true');
      row.scrollIntoView({ block: 'nearest' });
      ui.tuneList.setAttribute('aria-activedescendant', row.id);
    }
  }

  function choose(tune) {
    state.chosen = tune;
    markChosen(tune);
    convertChosen();
  }

  // In one column (a phone), the result stands below the list: a tapped tune
  // brings it into view, while the arrow keys leave the list where it is.
  const oneColumn = window.matchMedia('(max-width: 52rem)');
  ui.tuneList.addEventListener('click', (event) => {
    const row = event.target.closest('.tune');
    if (!row) return;
    choose(state.tunes[Number(row.dataset.index)]);
    if (oneColumn.matches) ui.resultSection.scrollIntoView({ block: 'start' });
  });

  ui.tuneList.addEventListener('keydown', (event) => {
    if (state.shown.length === 0) return;
    const at = state.shown.indexOf(state.chosen);
    const page = 10;
    const moves = {
      ArrowDown: at + 1,
      ArrowUp: at < 0 ? 0 : at - 1,
      PageDown: at + page,
      PageUp: at - page,
      Home: 0,
      End: state.shown.length - 1,
    };
    if (!(event.key in moves)) {
      if (event.key === 'Enter' && !ui.saveNw.disabled) saveChosen();
      return;
    }
    event.preventDefault();
    const next = Math.max(0, Math.min(state.shown.length - 1, moves[event.key]));
    if (state.shown[next] !== state.chosen) choose(state.shown[next]);
  });

  ui.filter.addEventListener('input', showTunes);
  ui.filter.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown' || event.key === 'Enter') {
      event.preventDefault();
      if (state.shown.length && !state.shown.includes(state.chosen)) choose(state.shown[0]);
      ui.tuneList.focus();
    }
  });

  // ---- one tune ------------------------------------------------------------

  function clearResult(status) {
    ui.resultStatus.textContent = status;
    setError(ui.resultError, '');
    ui.console.textContent = '';
    ui.consolePart.hidden = true;
    ui.pageDrawing.replaceChildren();
    ui.drawingPart.hidden = true;
    ui.saveNw.disabled = true;
    ui.printDrawing.disabled = true;
    ui.nwName.textContent = '';
    state.nw = null;
    state.nwName = '';
  }

  function convertChosen() {
    const tune = state.chosen;
    const label = `X:${tune.number ?? '?'}${tune.title ? ` “${tune.title}”` : ''}`;
    if (tune.number === null) {
      clearResult(`${label} (line ${tune.line})`);
      setError(ui.resultError,
        `This tune cannot be converted: its X: line has no number, so the program cannot be asked for it.`);
      return;
    }
    const name = nwFileName(tune.number, tune.title, tune.ordinal);
    let run;
    const started = performance.now();
    try {
      // The program asked for a number converts its first tune: a later one
      // with it is converted from its own X: line, as stavix-all does.
      run = tune.firstLine === null
        ? state.stavix.convertTune(state.abc, String(tune.number), name)
        : state.stavix.convertTuneOnLine(state.abc, tune.line, name);
    } catch (error) {
      clearResult(label);
      setError(ui.resultError,
        `The converter stopped unexpectedly: ${describeFailure(error)}. Reload the page to start it again.`);
      return;
    }
    const milliseconds = performance.now() - started;
    clearResult('');
    ui.console.textContent = decodeText(run.console);
    ui.consolePart.hidden = false;
    const note = tune.firstLine !== null
      ? ` X:${tune.number} came first on line ${tune.firstLine}: this is tune ${tune.ordinal} with that number,` +
        ` converted from its own X: line as stavix-all converts it.`
      : '';
    if (run.status === 0 && run.nw) {
      state.nw = run.nw;
      state.nwName = name;
      ui.saveNw.disabled = false;
      ui.nwName.textContent = name;
      ui.resultStatus.textContent =
        `${label}: converted in ${milliseconds.toFixed(1)} ms, ${run.nw.length.toLocaleString('en')} bytes.${note}`;
      const page = state.stavix.readNwPage(run.nw);
      showDrawing(ui.pageDrawing, page.svg);
      ui.drawingPart.hidden = false;
      ui.printDrawing.disabled = !page.svg;
    } else {
      ui.resultStatus.textContent = `${label}: not converted.${note}`;
      setError(ui.resultError, `This tune cannot be converted: ${decodeText(run.message)}`);
    }
  }

  function saveChosen() {
    if (state.nw) download(state.nw, state.nwName, 'application/octet-stream');
  }
  ui.saveNw.addEventListener('click', saveChosen);
  ui.printDrawing.addEventListener('click', () => window.print());

  // ---- every tune ----------------------------------------------------------

  function zipName() {
    const base = state.abcName.replace(/\.[^.]*$/, '').replace(/[\u0000-\u001f\u007f<>:"/\\|?*]+/g, ' ').trim();
    return `${base || 'tunes'} NW files.zip`;
  }

  function saveAll() {
    ui.saveAllReport.replaceChildren();
    let all;
    try {
      all = state.stavix.convertAllTunes(state.abc);
    } catch (error) {
      ui.saveAllReport.textContent = `The converter stopped unexpectedly: ${describeFailure(error)}.`;
      return;
    }
    const titleOf = new Map();  // by the line of the X: line
    for (const tune of state.tunes) titleOf.set(tune.line, tune.title);
    const files = {};
    const reports = [];
    for (const tune of all.tunes) {
      if (tune.nw) files[nwFileName(tune.number, titleOf.get(tune.line) || '', tune.ordinal)] = tune.nw;
      if (tune.report) reports.push(decodeText(tune.report));
    }
    const summary = document.createElement('p');
    summary.textContent = all.summary;
    ui.saveAllReport.appendChild(summary);
    if (reports.length) {
      const list = document.createElement('div');
      list.className = 'report';
      list.textContent = reports.join('\n');
      ui.saveAllReport.appendChild(list);
    }
    if (Object.keys(files).length === 0) {
      summary.textContent += ' No tune converted, so there is no zip to save.';
      return;
    }
    let zip;
    try {
      zip = fflate.zipSync(files, { level: 6 });
    } catch (error) {
      summary.textContent += ` The zip could not be made: ${describeFailure(error)}.`;
      return;
    }
    download(zip, zipName(), 'application/zip');
  }
  ui.saveAll.addEventListener('click', saveAll);

  // ---- an NW file read back ------------------------------------------------

  async function checkNwFile(file) {
    ui.checkProblems.replaceChildren();
    ui.checkDrawing.replaceChildren();
    setError(ui.checkDrawingError, '');
    ui.checkRecords.hidden = true;
    ui.checkDump.textContent = '';
    if (tooLarge(file, ui.checkStatus)) return;
    let bytes;
    try {
      bytes = await readFile(file);
    } catch (error) {
      ui.checkStatus.textContent = `${file.name} could not be read: ${describeFailure(error)}.`;
      return;
    }
    let page;
    try {
      page = state.stavix.readNwPage(bytes);
    } catch (error) {
      ui.checkStatus.textContent =
        `${file.name}: the converter stopped unexpectedly: ${describeFailure(error)}. Reload the page to start it again.`;
      return;
    }
    if (page.problems.length === 0) {
      ui.checkStatus.textContent = `${file.name}: sound NW file`;
    } else {
      ui.checkStatus.textContent = `${file.name}: ${page.problems.length === 1 ? '1 problem' : `${page.problems.length} problems`}`;
      for (const problem of page.problems) {
        const item = document.createElement('li');
        item.textContent = problem;
        ui.checkProblems.appendChild(item);
      }
    }
    if (page.error) {
      ui.checkStatus.textContent = `${file.name} cannot be read as an NW file: ${page.error}`;
      return;
    }
    // A page too large to draw gets nw2svg's line; its records are still shown.
    if (page.drawingError) setError(ui.checkDrawingError, `${file.name}: ${page.drawingError}`);
    showDrawing(ui.checkDrawing, page.svg);
    ui.checkDump.textContent = decodeText(page.dump);
    ui.checkRecords.hidden = false;
  }

  // ---- wiring --------------------------------------------------------------

  function whenReady(handler) {
    return (...args) => {
      if (state.stavix) handler(...args);
    };
  }

  ui.abcFile.addEventListener('change', whenReady(() => {
    const file = ui.abcFile.files[0];
    ui.abcFile.value = '';
    if (file) openFile(file);
  }));
  ui.nwFile.addEventListener('change', whenReady(() => {
    const file = ui.nwFile.files[0];
    ui.nwFile.value = '';
    if (file) checkNwFile(file);
  }));
  ui.useText.addEventListener('click', whenReady(() => {
    useAbc(new TextEncoder().encode(ui.abcText.value), '');
  }));

  // Files may be dropped anywhere on the page; the drop zone shows where.
  let dragDepth = 0;
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    dragDepth += 1;
    ui.dropZone.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) ui.dropZone.classList.remove('dragging');
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', whenReady((event) => {
    event.preventDefault();
    dragDepth = 0;
    ui.dropZone.classList.remove('dragging');
    const files = event.dataTransfer ? [...event.dataTransfer.files] : [];
    if (files.length === 0) {
      ui.abcStatus.textContent = 'Only files can be dropped here: drop an ABC file, or paste its text below.';
      return;
    }
    if (files.length > 1) {
      ui.abcStatus.textContent = `${files.length} files were dropped; only the first, ${files[0].name}, is read.`;
    }
    openFile(files[0]);
  }));

  createStavix().then(
    (stavix) => {
      state.stavix = stavix;
      ui.abcStatus.textContent = 'Open or drop an ABC file, or paste ABC text.';
      document.body.dataset.ready = 'true';
    },
    (error) => {
      ui.abcStatus.textContent = `The converter could not start in this browser: ${describeFailure(error)}.`;
    });
})();
