#!/usr/bin/env node
// Reads every tune of an ABC file with abcjs, an ABC program independent of
// STAVIX, and prints the notes of every voice of each tune in the plain form
// of `nwdump --notes`, each tune after a line "X:N", its staves in the order
// the page sets them (voice after voice, the overlays of a staff after it):
// sounding pitches (key
// signature and the bar's accidentals applied), lengths in whole notes
// (broken rhythm and tuplets applied), ties, rests (an invisible rest x as a
// rest: it keeps its time, and the page shows it so) and bar lines, one line
// per bar. Only the first tune with each X: number is printed. With
// --source every bar line ends with " % " and the ABC text of that bar; with
// --lyrics every note is followed by the syllables abcjs sets to it, one
// quoted text a verse, as `nwdump --notes` shows the words under the notes.
//
//   node abcjs-notes.js [--source] [--lyrics] FILE.abc
'use strict';

const fs = require('fs');
const abcjs = require('abcjs');

const LETTERS = 'CDEFGAB';
const ALTERATION = { sharp: 1, flat: -1, natural: 0, dblsharp: 2, dblflat: -2 };
const BAR_SIGNS = {
  bar_thin: '|',
  bar_thin_thin: '||',
  bar_left_repeat: '|:',
  bar_right_repeat: ':|',
  bar_dbl_repeat: '::',
  bar_thin_thick: '|]',
  bar_thick_thin: '[|',
};

// Diatonic steps from C0: abcjs counts pitch 0 as middle C, C4.
const stepOf = (pitch) => 28 + pitch;

function pitchName(step, alteration) {
  const octave = Math.floor(step / 7);
  const accidentals = alteration > 0 ? '#'.repeat(alteration) : 'b'.repeat(-alteration);
  return LETTERS[step - 7 * octave] + accidentals + octave;
}

function gcd(a, b) {
  return b === 0 ? a : gcd(b, a % b);
}

// abcjs gives lengths as floating-point fractions of a whole note.
function lengthText(duration) {
  for (let denominator = 1; denominator <= 1 << 16; denominator++) {
    const numerator = Math.round(duration * denominator);
    if (numerator > 0 && Math.abs(duration * denominator - numerator) < 1e-7) {
      const d = gcd(numerator, denominator);
      return denominator / d === 1 ? String(numerator / d) : `${numerator / d}/${denominator / d}`;
    }
  }
  return '?';
}

// The key signature as a map from letter (0 for C) to its sharps or flats.
function keyMap(key) {
  const map = new Map();
  for (const a of (key && key.accidentals) || []) {
    map.set(LETTERS.indexOf(a.note.toUpperCase()), ALTERATION[a.acc] || 0);
  }
  return map;
}

function keyText(key) {
  const shown = ((key && key.accidentals) || []).filter((a) => a.acc !== 'natural');
  if (shown.length === 0) return 'key no sharps or flats';
  const sharps = shown.filter((a) => a.acc === 'sharp').length;
  const flats = shown.filter((a) => a.acc === 'flat').length;
  if (sharps === shown.length) return `key ${sharps} sharp${sharps === 1 ? '' : 's'}`;
  if (flats === shown.length) return `key ${flats} flat${flats === 1 ? '' : 's'}`;
  return 'key ' + shown.map((a) => `${a.acc} ${a.note}`).join(' ');
}

function clefText(clef) {
  const type = (clef && clef.type) || 'treble';
  return `${type} clef`;
}

function meterText(meter) {
  if (!meter || !meter.type) return '';
  if (meter.type === 'common_time') return 'time C';
  if (meter.type === 'cut_time') return 'time C|';
  if (meter.type === 'specified' && meter.value && meter.value.length > 0) {
    return 'time ' + meter.value.map((v) => `${v.num}/${v.den}`).join(' ');
  }
  return '';
}

// The characters the page holds: those of the Windows Western code page.
const kPageSigns = new Set('\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u017d' +
  '\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u017e\u0178');
function onPage(c) {
  const code = c.codePointAt(0);
  return (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xff) || kPageSigns.has(c);
}

// A character as the page shows it: itself where the page holds it, else the
// letter under its marks (taken off from the outermost: ü for ǜ, a for ǎ), else '?'.
function pageCharacter(c) {
  let parts = c.normalize('NFD');
  while (parts.length > 1 && !onPage(parts.normalize('NFC'))) parts = parts.slice(0, -1);
  const shown = parts.normalize('NFC');
  return onPage(shown) ? shown : '?';
}

// A syllable as the page shows it: blanks as blanks, letters as the page
// holds them, a hyphen after a syllable that a word goes on from.
function syllableText(lyric) {
  if (!lyric || !lyric.syllable) return '';
  const text = Array.from(lyric.syllable.replace(/\u00a0/g, ' ').trim().normalize('NFC'), pageCharacter).join('');
  return text === '' ? '' : text + (lyric.divider === '-' ? '-' : '');
}

function quoted(text) {
  return '"' + text.replace(/["\\]/g, (c) => '\\' + c) + '"';
}

// The syllables of a note, verse by verse, as `nwdump --notes` writes them.
function lyricsText(element) {
  const verses = Array.from(element.lyric || [], syllableText);
  while (verses.length > 0 && verses[verses.length - 1] === '') verses.pop();
  return verses.map((v) => ' ' + quoted(v)).join('');
}

// The state that runs through a tune from line to line.
class Reading {
  constructor() {
    this.key = new Map();
    this.bar = new Map(); // step -> alteration written earlier in the bar
    this.tiedFrom = new Map(); // step -> alteration of a note tied into the next one
  }

  // The sounding alteration of a written note, remembered for the bar when it
  // is written; a note continuing a tie sounds as the note it continues.
  alteration(note, carried) {
    const step = stepOf(note.pitch);
    if (note.accidental !== undefined) {
      const written = ALTERATION[note.accidental];
      const value = written === undefined ? 0 : written;
      this.bar.set(step, value);
      return value;
    }
    if (carried && carried.has(step)) return carried.get(step);
    if (this.bar.has(step)) return this.bar.get(step);
    const letter = ((step % 7) + 7) % 7;
    return this.key.get(letter) || 0;
  }

  noteText(element, multiplier) {
    let text = '';
    if (element.gracenotes && element.gracenotes.length > 0) {
      const graces = element.gracenotes.map((g) => pitchName(stepOf(g.pitch), this.alteration(g, null)));
      text = `{${graces.join(' ')}} `;
    }
    const length = lengthText(element.duration * multiplier);
    if (element.rest) {
      this.tiedFrom = new Map();
      return `${text}z ${length}`;
    }
    const carried = this.tiedFrom;
    this.tiedFrom = new Map();
    const pitches = element.pitches.map((p) => {
      const step = stepOf(p.pitch);
      const alteration = this.alteration(p, carried);
      if (p.tiesOn) this.tiedFrom.set(step, alteration);
      return { step, alteration, tied: p.tiesOn === true };
    });
    pitches.sort((a, b) => a.step - b.step || a.alteration - b.alteration);
    const names = pitches.map((p) => pitchName(p.step, p.alteration) + (p.tied ? '-' : ''));
    return text + (names.length === 1 ? names[0] : `[${names.join(' ')}]`) + ` ${length}`;
  }
}

// The staves of a tune in the order the page sets them: voice after voice
// (abcjs gives each voice a staff of every line), each line's staff followed
// by its overlays (abcjs reads the music after '&' as a further voice of
// that staff). Each is { staff, voice: the elements, stream: the voice and
// overlay it belongs to, "s/v" }.
function staffLines(tune) {
  const lines = tune.lines.filter((line) => line.staff && line.staff.length > 0);
  const voices = Math.max(0, ...lines.map((line) => line.staff.length));
  const out = [];
  for (let s = 0; s < voices; s++) {
    const staves = lines.map((line) => line.staff[s]).filter((staff) => staff);
    // Voices that share a staff on every line (%%score (S A)) are voices of
    // their own, each a block of staves on the page; a voice a staff has on
    // some lines only is an overlay, under its line's staff.
    const shared = Math.min(...staves.map((staff) => (staff.voices || []).length));
    for (const staff of staves) {
      staff.voices.forEach((voice, v) => {
        if (shared < 2 || v === 0) out.push({ staff, voice: voice || [], stream: `${s}/${v}` });
      });
    }
    for (let v = 1; shared >= 2 && v < shared; v++) {
      for (const staff of staves) out.push({ staff, voice: staff.voices[v] || [], stream: `${s}/${v}` });
    }
  }
  return out;
}

// A tie joins a note to the note of the same pitch that follows it in the
// lines of one voice or overlay: abcjs keeps a tie mark written between two different notes (B-c),
// which is played as no tie at all.
function markTies(lines) {
  const notes = [];
  for (const { voice } of lines) {
    for (const element of voice) {
      if (element.el_type === 'note' && !(element.rest && element.rest.type === 'spacer')) notes.push(element);
    }
  }
  notes.forEach((element, k) => {
    const next = notes[k + 1];
    for (const p of element.pitches || []) {
      p.tiesOn =
        p.startTie !== undefined &&
        next !== undefined &&
        !next.rest &&
        (next.pitches || []).some((q) => q.pitch === p.pitch);
    }
  });
}

function lastEnd(voice) {
  return voice.length > 0 ? voice[voice.length - 1].endChar : 0;
}

function tuneText(abc, withSource, withLyrics) {
  const tune = abcjs.parseOnly(abc)[0];
  const lines = staffLines(tune);
  // The voices of the staves, each read on its own: its ties, its bars' accidentals.
  const readings = new Map();
  for (const line of lines) {
    if (!readings.has(line.stream)) {
      readings.set(line.stream, new Reading());
      markTies(lines.filter((l) => l.stream === line.stream));
    }
  }
  const out = [];
  let staffNumber = 0;
  let multiplier = 1;
  for (const { staff, voice, stream } of lines) {
    const reading = readings.get(stream);
    reading.key = keyMap(staff.key);
    const heading = [clefText(staff.clef), keyText(staff.key), meterText(staff.meter)].filter((s) => s !== '');
    out.push(`staff ${++staffNumber}: ${heading.join(', ')}`);
    let bar = 1;
    let items = [];
    let barStart = -1;
    const source = (end) => {
      const text = withSource && barStart >= 0 ? abc.slice(barStart, end).replace(/\s+/g, ' ').trim() : '';
      barStart = -1;
      return text === '' ? '' : ` % ${text}`;
    };
    for (const element of voice) {
      if (barStart < 0 && element.startChar >= 0) barStart = element.startChar;
      switch (element.el_type) {
        case 'note': {
          if (element.rest && element.rest.type === 'spacer') break; // y takes no time
          if (element.startTriplet) multiplier = element.tripletMultiplier;
          items.push(reading.noteText(element, multiplier) + (withLyrics && !element.rest ? lyricsText(element) : ''));
          if (element.endTriplet) multiplier = 1;
          break;
        }
        case 'bar': {
          const sign = BAR_SIGNS[element.type];
          if (sign === undefined) break; // an invisible bar line, as the one "[1" opens
          reading.bar = new Map();
          if (items.length === 0) {
            out.push(`  ${sign}`);
            barStart = -1;
          } else {
            out.push(`  bar ${bar++}: ${items.join(', ')} ${sign}${source(element.endChar)}`);
            items = [];
          }
          break;
        }
        case 'key':
          reading.key = keyMap(element);
          items.push(keyText(element));
          break;
        case 'clef':
          items.push(clefText(element));
          break;
        case 'meter':
          items.push(meterText(element));
          break;
        default:
          break;
      }
    }
    if (items.length > 0) out.push(`  bar ${bar}: ${items.join(', ')}${source(lastEnd(voice))}`);
  }
  return out.join('\n');
}

function main() {
  const args = process.argv.slice(2);
  const withSource = args[0] === '--source';
  if (withSource) args.shift();
  const withLyrics = args[0] === '--lyrics';
  if (withLyrics) args.shift();
  if (args.length !== 1) {
    process.stderr.write('usage: node abcjs-notes.js [--source] [--lyrics] FILE.abc\n');
    process.exit(2);
  }
  // Latin-1 keeps every byte of older files; the notes are ASCII either way.
  const text = fs.readFileSync(args[0], 'latin1');
  const seen = new Set();
  let out = '';
  for (const tune of new abcjs.TuneBook(text).tunes) {
    const number = String(tune.id).trim().split(/[\s%]/)[0]; // "1  %Music" is tune 1
    if (seen.has(number)) continue;
    seen.add(number);
    out += `X:${number}\n${tuneText(tune.abc, withSource, withLyrics)}\n`;
  }
  process.stdout.write(out);
}

main();
