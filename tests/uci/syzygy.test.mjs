// Tablebases through the protocol: setting SyzygyPath says what was found and refused; a root in
// the tables plays a move that keeps its value, shows a table score (never a mate), and its lines
// carry tbhits; damaged files are refused and the engine plays on; Chess960 without castling
// rights probes like any other position.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { Chess } from 'chess.js';  // eslint-disable-line no-unused-vars (checkSearch replays with it)
import { BIN, Engine } from './engine.mjs';
import { checkSearch, searchLines } from './output.mjs';

const TABLES = process.env.SYZYGY_DIR || new URL('../../../shared/data/syzygy', import.meta.url).pathname;
const TOOL = process.env.OSPREL_TOOL || join(dirname(BIN), 'osprel-tool');
const skip = existsSync(join(TABLES, 'KRvK.rtbw')) ? false : `no tables at ${TABLES}`;

// The value of a position for the side to move, by the prober of osprel-tool.
function wdlOf(fen) {
  const r = spawnSync(TOOL, ['syzygy', TABLES, fen], { encoding: 'utf8' });
  const m = r.stdout.match(/: wdl (-?\d)/);
  assert.ok(m, r.stdout + r.stderr);
  return Number(m[1]);
}

async function search(e, fen, go, options = {}) {
  e.send(`position fen ${fen}`);
  const lines = await searchLines(e, go);
  checkSearch(fen, lines, options);
  return lines;
}

test('the path loads the tables and a root in them keeps its value', { skip }, async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send(`setoption name SyzygyPath value ${TABLES}`);
    await e.expectLine('info string found 35 WDL and 35 DTZ tablebase files, up to 4 men');
    // [position, its value for the side to move]
    const cases = [
      ['8/8/8/8/8/2k5/8/KBN5 w - - 0 1', 2],
      ['8/8/8/3k4/8/8/8/1qK5 w - - 0 1', 0],   // the queen hangs: only the capture draws
      ['K7/8/8/8/1pP5/8/8/1k6 b - c3 0 1', 2], // only the en-passant capture wins
      ['8/8/8/8/8/8/1R6/K6k b - - 0 1', -2],
    ];
    for (const [fen, value] of cases) {
      const lines = await search(e, fen, 'go depth 6');
      const best = lines.at(-1).split(' ')[1];
      const chess = new Chess(fen);
      chess.move({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] });
      assert.equal(0 - wdlOf(chess.fen()) + 0, value, `${fen}: ${best} gives the value away`);
      const rows = lines.filter((l) => l.startsWith('info multipv 1 '));
      const last = rows.at(-1);
      assert.match(last, / tbhits [1-9]\d* /);
      if (value !== 0 && / score mate /.test(last)) {
        assert.equal(Math.sign(Number(last.match(/score mate (-?\d+)/)[1])), Math.sign(value), last);
      } else if (value !== 0) {
        const cp = Number(last.match(/score cp (-?\d+)/)?.[1]);
        assert.ok(Math.abs(cp) > 29000 && Math.abs(cp) < 29744 && Math.sign(cp) === Math.sign(value), last);
      } else {
        assert.match(last, /score cp 0 /);
      }
    }
    // Castling rights: the tables are not asked at the root.
    const castling = await search(e, '4k3/8/8/8/8/8/8/R3K3 w Q - 0 1', 'go depth 3');
    assert.match(castling.filter((l) => l.startsWith('info multipv 1 ')).at(-1), / tbhits 0 /);
    e.send('setoption name SyzygyPath value <empty>');
    const plain = await search(e, '8/8/8/8/8/2k5/8/KBN5 w - - 0 1', 'go depth 3');
    assert.ok(plain.every((l) => !l.includes('tbhits')), 'no tbhits without tables');
  } finally {
    await e.close();
  }
});

test('the probe limit and the fifty-move rule setting', { skip }, async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send(`setoption name SyzygyPath value ${TABLES}`);
    await e.expectLine(/^info string found 35 WDL/);
    const lastRow = async (fen) =>
      (await search(e, fen, 'go depth 3')).filter((l) => l.startsWith('info multipv 1 ')).at(-1);
    e.send('setoption name SyzygyProbeLimit value 0');
    assert.match(await lastRow('8/8/8/8/8/2k5/8/KBN5 w - - 0 1'), / tbhits 0 /);
    e.send('setoption name SyzygyProbeLimit value 7');
    // With 60 plies gone the win no longer comes in time: a draw by the rule, a win without it.
    assert.match(await lastRow('8/8/8/8/8/2k5/8/KBN5 w - - 60 1'), / score cp 1 /);
    e.send('setoption name Syzygy50MoveRule value false');
    assert.match(await lastRow('8/8/8/8/8/2k5/8/KBN5 w - - 60 1'), / score cp 297\d\d /);
  } finally {
    await e.close();
  }
});

// Under Wine the engine is a Windows program: its path list is split at ';', a directory may be
// written the Windows way (Wine shows the Unix root as drive Z:), and a file it names may be
// joined with a backslash.
const WINDOWS = Boolean(process.env.OSPREL_WINE);
const LIST = WINDOWS ? ';' : ':';
const SEP = WINDOWS ? '[/\\\\]' : '/';
const asGiven = (dir) => (WINDOWS ? `Z:${dir.replaceAll('/', '\\')}` : dir);
const pattern = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

test('damaged table files are refused and the engine plays on', { skip }, async () => {
  const dir = mkdtempSync(join(tmpdir(), 'osprel-tb-'));
  const other = mkdtempSync(join(tmpdir(), 'osprel-tb-'));
  const e = await Engine.start();
  try {
    copyFileSync(join(TABLES, 'KRvK.rtbw'), join(dir, 'KRvK.rtbw'));
    copyFileSync(join(TABLES, 'KPvK.rtbw'), join(other, 'KPvK.rtbw'));
    const dtz = readFileSync(join(TABLES, 'KRvK.rtbz'));
    writeFileSync(join(other, 'KRvK.rtbz'), dtz.subarray(0, dtz.length - 100));
    const wdl = Buffer.from(readFileSync(join(TABLES, 'KQvK.rtbw')));
    wdl[1] ^= 0xff;
    writeFileSync(join(dir, 'KQvK.rtbw'), wdl);
    e.send('setoption name OwnBook value false');
    // Two directories, the second written in the platform's own form.
    e.send(`setoption name SyzygyPath value ${dir}${LIST}${asGiven(other)}`);
    await e.expectLine('info string found 2 WDL and 0 DTZ tablebase files, up to 3 men');
    const refusals = [await e.nextLine(), await e.nextLine()];
    const refusal = (file) => refusals.find((line) => line.includes(file)) ?? refusals.join('\n');
    assert.match(refusal('KQvK'), new RegExp(`^info string refused ${pattern(dir)}${SEP}KQvK\\.rtbw: bad magic number$`));
    assert.match(refusal('KRvK'), new RegExp(`^info string refused ${pattern(asGiven(other))}${SEP}KRvK\\.rtbz: truncated (file|data)$`));
    // Without the distance file the root is ranked by win, draw and loss; it still keeps the win.
    const fen = '8/8/8/8/8/8/1R6/K6k w - - 0 1';
    const lines = await search(e, fen, 'go depth 6');
    const best = lines.at(-1).split(' ')[1];
    const chess = new Chess(fen);
    chess.move({ from: best.slice(0, 2), to: best.slice(2, 4) });
    assert.equal(wdlOf(chess.fen()), -2);
    await search(e, '8/8/8/8/8/8/1Q6/K6k w - - 0 1', 'go depth 6');
  } finally {
    await e.close();
    rmSync(dir, { recursive: true, force: true });
    rmSync(other, { recursive: true, force: true });
  }
});

test('Chess960 positions without castling rights are probed', { skip }, async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send('setoption name UCI_Chess960 value true');
    e.send(`setoption name SyzygyPath value ${TABLES}`);
    await e.expectLine(/^info string found 35 WDL/);
    const lines = await search(e, 'K7/8/8/8/1pP5/8/8/1k6 b - c3 0 1', 'go depth 4');
    assert.equal(lines.at(-1).split(' ')[1], 'b4c3');
    assert.match(lines.filter((l) => l.startsWith('info multipv 1 ')).at(-1), / tbhits [1-9]/);
  } finally {
    await e.close();
  }
});
