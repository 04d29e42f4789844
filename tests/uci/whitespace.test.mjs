// The protocol allows any white space between and around the words of a command: blanks and
// tabs separate words, runs of them count as one, white space before the first word and after
// the last is no part of the line, and stray carriage returns at either end of a line are white
// space too. Every command, written each of these ways, must get exactly the answer of its plain
// line; only an option value keeps its inner white space as it came (a book path may hold it).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Engine, runWithInput } from './engine.mjs';

const FEN = 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1';
const START_KEY = 0x463b96181691fc9cn;

// A book whose one move from the start, a2a3, no search would choose: playing it shows that the
// book was opened. Its directory and file names hold runs of blanks (not tabs, which no Windows
// file name may hold).
function bookWithBlanks() {
  const buf = Buffer.alloc(16);
  buf.writeBigUInt64BE(START_KEY, 0);
  buf.writeUInt16BE((8 << 6) | 16, 8);  // a2 (8) to a3 (16)
  buf.writeUInt16BE(1, 10);
  const dir = mkdtempSync(join(tmpdir(), 'osprel book   dir-'));
  const path = join(dir, 'my  book.bin');
  writeFileSync(path, buf);
  return path;
}
const BOOK = bookWithBlanks();

// Each command as words (joined by the variants' separators), an optional value that is
// copied as it is after them, the lines sent before it and after it, and what of the output is
// compared (times, rates and loads vary from run to run and are taken out).
const NO_BOOK = 'setoption name OwnBook value false';
const BESTMOVE = /^bestmove /;
const PERFT = /^Nodes searched: /;
const cases = [
  { words: ['uci'] },
  { words: ['isready'] },
  { words: ['debug', 'on'] },
  { words: ['ucinewgame'], before: ['isready'] },
  { words: ['setoption', 'name', 'Search', 'Depth', 'value'], value: '3', after: ['uci'] },
  { words: ['setoption', 'name', 'NullMove', 'Pruning', 'value'], value: 'Fail High', after: ['uci'] },
  // The value keeps its inner white space: the book with blanks in its path opens.
  {
    words: ['setoption', 'name', 'BookFile', 'value'], value: BOOK,
    before: ['setoption name OwnBook value true'], after: ['position startpos', 'go depth 1'], until: BESTMOVE,
    expect: (lines) => assert.ok(lines.includes('bestmove a2a3'), lines.join('\n')),
  },
  { words: ['position', 'startpos', 'moves', 'e2e4', 'e7e5', 'g1f3'], after: ['go perft 1'], until: PERFT },
  { words: ['position', 'fen', ...FEN.split(' '), 'moves', 'e1g1', 'e8c8'], after: ['go perft 1'], until: PERFT },
  {
    words: ['position', 'startpos', 'moves', 'e2e4', 'd7d5', 'e4d5', 'g8f6', 'd5d6', 'e7e5', 'd6c7', 'f8d6', 'c7b8q'],
    after: ['go perft 1'], until: PERFT,
  },
  { words: ['go', 'perft', '2'], before: [`position fen ${FEN}`], until: PERFT },
  { words: ['go', 'depth', '3'], before: [NO_BOOK, `position fen ${FEN}`], until: BESTMOVE },
  { words: ['go', 'depth', '2', 'searchmoves', 'e2a6', 'd5e6'], before: [NO_BOOK, `position fen ${FEN}`], until: BESTMOVE },
  // stop and ponderhit release the held search (a stop its bestmove before the readyok that
  // follows); quit ends the engine with no answer to what follows.
  { words: ['stop'], before: [NO_BOOK, 'go infinite'], view: released },
  { words: ['ponderhit'], before: [NO_BOOK, 'go ponder depth 1'], until: BESTMOVE, view: released },
  { words: ['quit'], after: ['isready'] },
  { words: ['quit'], before: [NO_BOOK, 'go infinite'], after: ['isready'], view: released },
];

// The bestmove and readyok lines, in their order.
function released(lines) {
  return lines.filter((l) => l.startsWith('bestmove') || l === 'readyok').map((l) => l.split(' ')[0]);
}

const steady = (lines) => lines.map((l) => l.replace(/ time \d+/, ' time T').replace(/ nps \d+/, ' nps N')
  .replace(/ cpuload \d+/, ' cpuload C').replace(/^info hashfull \d+$/, 'info hashfull H'));

// Sends the case's lines around the given command line, waits for the line it expects, then for
// the engine to have served everything (or to have quit), and returns the lines it printed.
async function run(c, line) {
  const e = await Engine.start();
  try {
    for (const l of [...(c.before ?? []), line, ...(c.after ?? [])]) e.write(l + '\n');
    if (c.until) await e.readUntil(c.until, 10000);
    if (c.words[0] === 'quit') {
      assert.equal((await e.waitExit()).code, 0);
    } else {
      await e.sync(30000);
      e.send('quit');
      assert.equal((await e.waitExit()).code, 0);
    }
    assert.equal(e.stderr, '', JSON.stringify(line));
    return (c.view ?? steady)(e.all);
  } finally {
    e.kill();
  }
}

// The ways of writing one command: [name, the line]. sep joins the words; the value follows the
// last word after one separator.
function variants({ words, value }) {
  const line = (sep, lead = '', trail = '') =>
    lead + words.join(sep) + (value === undefined ? '' : sep + value) + trail;
  return [
    ['trailing blank', line(' ', '', ' ')],
    ['trailing blanks and tab', line(' ', '', ' \t  ')],
    ['leading blank', line(' ', ' ')],
    ['leading tabs', line(' ', '\t\t')],
    ['tabs', line('\t')],
    ['runs', line('  \t ')],
    ['stray CR before the CR-LF', line(' ', '', '\r\r')],
    ['CR after a blank', line(' ', '', ' \r')],
    ['LF-CR line ends', line(' ', '\r')],
    ['all at once', line(' \t\t  ', '\t \r', ' \t\r')],
  ];
}

for (const c of cases) {
  const plain = c.words.join(' ') + (c.value === undefined ? '' : ' ' + c.value);
  test(`${JSON.stringify(plain.length > 60 ? plain.slice(0, 60) + '...' : plain)}: every white-space variant answers as the plain line`, async () => {
    const want = await run(c, plain);
    if (c.expect) c.expect(want);
    const got = await Promise.all(variants(c).map(async ([name, line]) => [name, await run(c, line)]));
    for (const [name, lines] of got) assert.deepEqual(lines, want, `${name}: ${JSON.stringify(variants(c).find((v) => v[0] === name)[1])}`);
  });
}

test('a carriage return alone at the end of the input ends the last line', async () => {
  for (const input of ['isready\r', 'isready \r', 'isready\t\r\r']) {
    const r = await runWithInput(input);
    assert.deepEqual(r.lines.slice(1), ['readyok'], JSON.stringify(input));
  }
});

test('bare command words that take arguments stay no command; with white space after them they are one', async () => {
  // "go" alone is ignored, "go" and a tab searches without limits (until stop).
  const r = await runWithInput(`${NO_BOOK}\ngo\nisready\ngo\t\nstop\nposition\tfen\t${FEN}\tmoves\tz9z9\ngo\tperft 1\n`);
  assert.equal(r.code, 0);
  assert.deepEqual(r.lines.slice(1, 2), ['readyok']);
  assert.match(r.lines.find((l) => l.startsWith('bestmove')) ?? '', /^bestmove /);
  assert.equal(r.lines.at(-1), 'Nodes searched: 48');  // the FEN's 48 moves: a bad move stops the list
});

test('a carriage return between words is part of the word, not a separator', async () => {
  const r = await runWithInput('qu\rit\nis\rready\nposition startpos moves e2e4\re7e5\ngo perft 1\nquit\n');
  assert.equal(r.code, 0);
  assert.equal(r.lines.at(-1), 'Nodes searched: 20');  // "e2e4\re7e5" is no move: the start position
  assert.ok(!r.lines.includes('readyok'));
});
